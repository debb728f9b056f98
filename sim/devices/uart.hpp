// The UART (QEL_UART_TypeDef at 0x40005000), a 16550-style controller without FIFOs.
//
// Transmitter: a COMTX write fills the holding register (THRE clears); when the shift register
// is free the byte moves on at once and THRE sets again, so a second byte can wait while the
// first is on the line. TEMT is set while both are empty. A write while THRE is clear replaces
// the waiting byte. A frame is a low start bit, 5 to 8 data bits LSB first, an optional parity
// bit (PEN; EPS even; SP stick: the parity bit is the inverse of EPS) and 1 or 2 stop bits (1.5
// for 5-bit words). BRK holds the line low. The line idles high.
//
// Bit time: f / (32 x COMDIV x (M + N / 2048)) with f the UART clock, M and N from COMFBR while
// its ENABLE bit is set, and M = 1, N = 0 otherwise: 9601.3 baud for COMDIV 0x34, COMFBR 0x8803
// at 16 MHz. A divisor that gives no rate (COMDIV 0, or M and N both 0) stops the UART as a
// stopped clock does (below); a divisor that gives a rate again lets it go on.
//
// Receiver: a falling edge on RXD starts a frame; bits are sampled in their middle; the stop bit
// low sets FE, a wrong parity PE, an all-low frame BI, and a byte arriving with DR still set OE.
// After a low stop bit the receiver waits for the line to go high again.
//
// Interrupts, in priority order (COMIIR code): line status (3) while OE, PE, FE or BI is set,
// until COMLSR is read; receive buffer full (2) while DR is set, until COMRX is read; transmit
// holding register empty (1), raised when the holding register empties or when ETBEI is enabled
// while it is empty, and cleared by a COMIIR read that reports it or by a COMTX write; modem
// status (0) while a delta bit of COMMSR is set, until COMMSR is read. Each counts only with its
// COMIEN enable; COMIIR reads 0x01 (NINT) when none is pending, and UART_IRQn is high while one
// is. peek() reads without clearing anything.
//
// COMMCR's LOOPBACK connects the transmitter to the receiver inside the chip and DTR, RTS,
// OUT1, OUT2 to DSR, CTS, RI, DCD; the TX pin then idles high. Outside loopback the modem inputs
// are not wired and read inactive. COMCON's DISABLE, or a stopped UART clock, halts both
// directions: a frame on the line is cut off (the line returns high) and nothing starts until
// the UART runs again; a byte waiting in the holding register is sent then.
#pragma once
#include <cstdint>
#include <optional>

#include "chip/pin_mux.hpp"
#include "core/device.hpp"
#include "core/scheduler.hpp"
#include "devices/clock_control.hpp"

namespace velmor {

// What the UART's registers hold; reset() assigns the reset values (uart.cpp).
struct UartRegisters {
  std::uint8_t ien;                 // COMIEN
  std::uint8_t lcr;                 // COMLCR
  std::uint8_t mcr;                 // COMMCR
  std::uint8_t msr;                 // COMMSR
  std::uint16_t fbr;                // COMFBR
  std::uint16_t div;                // COMDIV
  std::uint8_t con;                 // COMCON
  std::uint8_t rbr;                 // COMRX: the last byte received
  bool dr, oe, pe, fe, bi;          // COMLSR's receive bits
  std::optional<std::uint8_t> thr;  // the byte waiting in the transmit holding register
  bool thre_pending;                // the transmit-empty report COMIIR gives until it is read
};

class Uart : public Device {
 public:
  Uart(Scheduler& scheduler, InterruptSink& irq, PinMux& mux, ClockControl& clocks);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  std::uint32_t peek(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  // The line rate with the current settings, in bits per second (0 when stopped).
  double baud() const;
  bool irq_pending() const { return irq_level_; }
  std::uint64_t frames_sent() const { return frames_sent_; }

 private:
  // One bit in units of 1/2048 tick, so fractional divisors keep their exact length.
  std::uint64_t bit_length_2048() const;
  bool running() const;
  bool clock_runs() const;  // neither disabled nor without its clock; a rate is asked apart
  std::uint8_t iir() const;
  std::uint8_t lsr() const;
  void update();

  // Transmitter.
  void try_start_frame();
  void tx_bit();
  void set_txd(bool level);
  void stop_transmitter();

  // Receiver.
  void on_rxd(bool level, Tick when);
  void rx_sample();
  void stop_receiver();
  bool rx_level() const;

  // Modem status.
  std::uint8_t modem_inputs() const;
  void refresh_modem_status();

  void clocks_changed();

  Scheduler& scheduler_;
  InterruptSink& irq_;
  PinMux& mux_;
  ClockControl& clocks_;

  // The transmit shift register.
  struct Transmitter {
    bool busy = false;
    std::uint32_t frame_bits = 0;  // the frame in half bits, first at bit 0
    int frame_length = 0;          // in half bits
    int frame_half = 0;            // half bits sent
    Tick frame_start = 0;
    std::uint64_t bit_2048 = 0;
    bool txd = true;
  };
  // The receive shift register.
  struct Receiver {
    bool active = false;
    bool wait_high = false;  // after a low stop bit, until the line is high again
    int bit = 0;
    std::uint32_t bits = 0;
    Tick start = 0;
    std::uint64_t bit_2048 = 0;
  };

  UartRegisters regs_;
  Transmitter tx_;
  Receiver rx_;
  Scheduler::Timer tx_timer_{scheduler_, [this] { tx_bit(); }};
  Scheduler::Timer rx_timer_{scheduler_, [this] { rx_sample(); }};
  std::uint64_t frames_sent_ = 0;
  bool irq_level_ = false;
};

}  // namespace velmor
