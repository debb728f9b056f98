// An SPI controller (QEL_SPI_TypeDef): SPI0 at 0x40004000, SPI1 at 0x40004400. Master mode only.
//
// A transfer moves one byte each way. It starts when the controller is enabled (ENABLE), master
// (MASEN) and clocked (CLKDIS bit clear), and either SPITX is written with TIM set (TIM_TXWR) or
// SPIRX is read with TIM clear (TIM_RXRD, which sends the next byte of the transmit FIFO, or 0).
// Bytes written to SPITX wait in a four-byte transmit FIFO; each transfer takes the oldest.
// A byte written while the controller cannot run stays there, with TX set, until a later
// start; a disabled or unclocked controller thus transfers nothing.
//
// Timing: the serial clock has half a period of (1 + DIV) periods of the SPI clock, so SCLK is
// fSPI / (2 x (1 + DIV)): 1 MHz for DIV 7 at 16 MHz. A transfer is 16 half periods; with CPHA 0
// the data is sampled on the leading edges and changed on the trailing ones, with CPHA 1 changed
// on the leading and sampled on the trailing edges. CPOL gives the idle level of SCLK, LSB sends
// the least significant bit first. Input is sampled just before the clock edge moves, so a slave
// that changes its output on that same edge is seen with the bit it held. LOOPBACK feeds MOSI
// back into the receiver.
//
// Chip select: CS goes low for each transfer and back high at its end; with CON set it stays low
// while the transmit FIFO has further bytes; without it CS is high for half a clock period
// between them.
//
// SPICNT counts the bytes received (modulo 256); a write sets it.
// SPISTA: TX is set from the SPITX write until the last bit of the last queued byte has gone;
// RXFSTA counts the four-byte receive FIFO and is updated at the end of each transfer, together
// with TX; RX is set while RXFSTA reaches the MOD threshold (1 to 4 bytes) and RXS while it
// exceeds it; RXOF is set when a byte arrives with the FIFO full (the byte is dropped, or with
// SPICON's RXOF set it replaces the oldest) and clears when SPISTA is read; TXFSTA counts the
// transmit FIFO; IRQ is RX or RXOF and drives the controller's interrupt line. CSERR and TXUR
// belong to slave mode and stay 0.
// RFLUSH and TFLUSH empty their FIFO when written as 1 and keep it empty while they stay 1.
// Clearing ENABLE or stopping the clock in the middle of a transfer abandons it: SCLK, MOSI and
// CS go idle and the byte is lost; the FIFOs keep their contents.
#pragma once
#include <cstdint>
#include <optional>

#include "chip/pin_mux.hpp"
#include "core/device.hpp"
#include "core/scheduler.hpp"
#include "devices/byte_fifo.hpp"
#include "devices/clock_control.hpp"

namespace velmor {

// What an SPI controller's registers hold; reset() assigns the reset values (spi.cpp).
inline constexpr int kSpiFifoDepth = 4;
struct SpiRegisters {
  std::uint16_t con;  // SPICON
  std::uint16_t div;  // SPIDIV
  std::uint16_t dma;  // SPIDMA
  std::uint16_t cnt;  // SPICNT
  ByteFifo<kSpiFifoDepth> tx_fifo;
  ByteFifo<kSpiFifoDepth> rx_fifo;
  bool rx_overflow;      // SPISTA's RXOF
  std::uint8_t last_rx;  // what SPIRX reads with the receive FIFO empty
};

class Spi : public Device {
 public:
  static constexpr int kFifoDepth = kSpiFifoDepth;

  // index 0 or 1: SPI0 (IRQ 18) or SPI1 (IRQ 19).
  Spi(int index, Scheduler& scheduler, InterruptSink& irq, PinMux& mux, ClockControl& clocks);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  std::uint32_t peek(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  int index() const { return index_; }
  // Ticks between two SCLK edges with the current settings.
  Tick half_period() const;
  bool transferring() const { return active_; }
  std::uint64_t transfers() const { return transfers_; }

 private:
  std::uint16_t status() const;
  bool can_run() const;
  void try_start();
  void on_timer();
  // Clock edge k (1 to 16): sample if it is a sampling edge, move the lines, go on.
  void edge(int k);
  struct EdgeLines {
    bool sclk;
    std::optional<bool> mosi;  // when the edge moves MOSI
  };
  void edge_work(int k);
  bool samples(int k) const;
  EdgeLines lines_at(int k) const;
  void move_lines(int k);
  // Schedules edge k and those after it: the quiet ones on quiet_timer_, the next other one
  // on timer_.
  void schedule_from(int k);
  void on_quiet_edge();
  void finish();
  void abandon();
  void idle_lines();
  void update();
  bool wire_bit(int i) const;  // bit i of the byte being sent, in wire order

  // The controller's four lines on the pin multiplexer.
  struct Lines {
    Signal miso, sclk, mosi, cs;
  };

  int index_;
  Lines lines_;
  Scheduler& scheduler_;
  InterruptSink& irq_;
  PinMux& mux_;
  ClockControl& clocks_;

  SpiRegisters regs_;

  // The transfer on the lines.
  bool active_ = false;
  std::uint8_t tx_byte_ = 0;
  std::uint8_t rx_byte_ = 0;
  Tick start_ = 0;
  Tick half_ = 0;
  int next_edge_ = 0;  // what the timer does next: clock edge 1 to 16, or 0 to start a transfer
  Scheduler::Timer timer_{scheduler_, [this] { on_timer(); }};
  // The edges no one hears at once, quiet_edge_ to last_quiet_edge_, ahead of timer_'s next.
  int quiet_edge_ = 0;
  int last_quiet_edge_ = 0;
  Scheduler::Timer quiet_timer_{scheduler_, [this] { on_quiet_edge(); },
                                Scheduler::Timer::Seen::ByAccess};
  std::uint64_t transfers_ = 0;
};

}  // namespace velmor
