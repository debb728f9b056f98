/*
 * Checks the UART model from both sides: through its registers and interrupt line, and through the
 * frames on its pins. UartRig joins it to a SerialTerminal that decodes P0.2 and sends on P0.1
 * with its own format, so a mismatch of settings produces real line errors. Register reads can
 * clear pending state, so the tests observe with peek and use read where the clearing itself
 * matters. Expected times are computed as fractions of a bit from the start of a frame and then
 * cut to whole ticks.
 */
#include "devices/uart.hpp"

#include <gtest/gtest.h>

#include "board/serial_terminal.hpp"
#include "rig.hpp"

namespace velmor::test {
namespace {

// Register bits as literal values, apart from the generated constants the models use, so that
// a slip in those shows here.
constexpr int UART_IRQn = 17;
constexpr std::uint8_t COMLSR_THRE = 0x20;
constexpr std::uint8_t COMLSR_TEMT = 0x40;
constexpr std::uint8_t COMIEN_ETBEI_EN = 0x02;
constexpr std::uint8_t COMIIR_STA_TXBUFEMPTY = 0x02;
constexpr std::uint8_t COMIIR_NINT_SET = 0x01;
constexpr std::uint8_t COMIEN_ERBFI_EN = 0x01;
constexpr std::uint8_t COMIEN_ELSI_EN = 0x04;
constexpr std::uint8_t COMLSR_DR = 0x01;
constexpr std::uint8_t COMIIR_STA_RXBUFFULL = 0x04;
constexpr std::uint8_t COMIIR_STA_RXLINESTATUS = 0x06;
constexpr std::uint8_t COMLSR_FE = 0x08;
constexpr std::uint8_t COMLSR_OE = 0x02;
constexpr std::uint8_t COMLSR_BI = 0x10;
constexpr std::uint8_t COMIEN_EDSSI_EN = 0x08;
constexpr std::uint8_t COMMCR_LOOPBACK_EN = 0x10;
constexpr std::uint8_t COMMCR_RTS_EN = 0x02;
// Code 0 is a report in its own right: what says that nothing is pending is the NINT bit, 0x01,
// which is clear here.
constexpr std::uint8_t COMIIR_STA_MODEMSTATUS = 0x00;
constexpr std::uint8_t COMMSR_CTS = 0x10;
constexpr std::uint8_t COMMSR_DCTS = 0x01;
constexpr std::uint8_t COMCON_DISABLE_EN = 0x01;
constexpr std::uint8_t COMLSR_PE = 0x04;

// COMTX and COMRX share offset 0: a write hands over a byte to send, a read takes the received
// one.
constexpr std::uint32_t kTx = 0x00;   // COMTX
constexpr std::uint32_t kRx = 0x00;   // COMRX
constexpr std::uint32_t kIen = 0x04;  // COMIEN
constexpr std::uint32_t kIir = 0x08;  // COMIIR
constexpr std::uint32_t kLcr = 0x0C;  // COMLCR
constexpr std::uint32_t kMcr = 0x10;  // COMMCR
constexpr std::uint32_t kLsr = 0x14;  // COMLSR
constexpr std::uint32_t kMsr = 0x18;  // COMMSR
constexpr std::uint32_t kFbr = 0x24;  // COMFBR
constexpr std::uint32_t kDiv = 0x28;  // COMDIV
constexpr std::uint32_t kCon = 0x30;  // COMCON

constexpr PinId kTxPin{0, 2};
constexpr PinId kRxPin{0, 1};
// One bit at 16 MHz / (32 x 52 x (1 + 3/2048)): 1666.4375 ticks.
constexpr double kBitTicks = 32.0 * 52 * (2048 + 3) / 2048;

// The UART with P0.1 and P0.2 given to it and configured as the firmware does: 9600 8N1.
struct UartRig : Rig {
  Uart uart{scheduler, irq, mux, clocks};
  SerialTerminal terminal{pins, scheduler};
  UartRig() {
    // Two bits per pin: 0x003C puts the value 3 in the fields of P0.1 and P0.2, which connects
    // them to the UART.
    gp0.write(0x00 /* GPCON */, 2, 0x003C);
    uart.write(kDiv, 2, 0x0034);
    // Bit 15 turns the fractional divider on, 0x0800 is its whole part 1, and the low bits hold 3,
    // giving the factor 1 + 3/2048 used in kBitTicks.
    uart.write(kFbr, 2, 0x8803);
    uart.write(kIen, 1, 0x00);
    uart.write(kLcr, 1, 0x03);
  }
  // Uses peek, because a read of COMLSR would clear the error flags a test may still want to
  // check.
  std::uint32_t lsr() { return uart.peek(kLsr, 1); }
  // Uses peek, because a read of COMIIR that reports THRE would clear that report.
  std::uint32_t iir() { return uart.peek(kIir, 1); }
};

TEST(Uart, ResetValues) {
  // The plain Rig is used because the UartRig constructor already writes several of these
  // registers.
  Rig rig;
  Uart uart{rig.scheduler, rig.irq, rig.mux, rig.clocks};
  struct Case {
    std::uint32_t offset, width, value;
  };
  for (auto [off, width, value] :
       {Case{kRx, 1, 0x00}, Case{kIen, 1, 0x00}, Case{kIir, 1, 0x01}, Case{kLcr, 1, 0x00},
        Case{kMcr, 1, 0x00}, Case{kLsr, 1, 0x60}, Case{kMsr, 1, 0x00}, Case{kFbr, 2, 0x0000},
        Case{kDiv, 2, 0x0001}, Case{kCon, 1, 0x00}}) {
    EXPECT_EQ(uart.read(off, width), value) << "offset " << off;
  }
  EXPECT_FALSE(rig.irq.level[UART_IRQn]);
}

TEST(Uart, RateFromTheUartClockAndBothDivisors) {
  struct Case {
    std::uint16_t clkcon1, clksysdiv, div, fbr;
    double baud;
  };
  // Halving the UART clock, by CLKCON1 or by CLKSYSDIV, is made up for by halving COMDIV from 52
  // to 26, so the rate stays 9601.3. With 0x88AE the fraction is 174/2048: 16 MHz / (32 x 4 x
  // 1.08496) = 115211.5. COMFBR 0 leaves the fraction out, and COMDIV 0 gives rate 0.
  for (auto c : {Case{0x0000, 0, 0x0034, 0x8803, 9601.3}, Case{0x0200, 0, 26, 0x8803, 9601.3},
                 Case{0x0000, 1, 26, 0x8803, 9601.3}, Case{0x0000, 0, 4, 0x88AE, 115211.5},
                 Case{0x0000, 0, 1, 0x8800, 500000.0}, Case{0x0000, 0, 0x0034, 0x0000, 9615.4},
                 Case{0x0000, 0, 0, 0x8803, 0.0}}) {
    UartRig rig;
    rig.clocks.write(0x04 /* CLKCON1 */, 2, c.clkcon1);
    rig.clocks.write(0x444 /* CLKSYSDIV */, 2, c.clksysdiv);
    rig.uart.write(kDiv, 2, c.div);
    rig.uart.write(kFbr, 2, c.fbr);
    EXPECT_NEAR(rig.uart.baud(), c.baud, 0.05) << c.div << " " << c.fbr;
  }
}

TEST(Uart, ByteTakesTenBitTimesAndItsFrameOnP02Decodes) {
  UartRig rig;
  PinRecorder tx(rig.pins, kTxPin);
  const Tick t0 = rig.scheduler.now();
  rig.uart.write(kTx, 1, 'A');  // 0x41: start, 1 0 0 0 0 0 1 0, stop
  EXPECT_EQ(rig.lsr() & (COMLSR_THRE | COMLSR_TEMT), COMLSR_THRE) << "byte in the shift register";
  // 16664.375 is cut to 16664, and TEMT must rise in exactly that tick: the check one tick earlier
  // still finds it clear.
  const Tick end = t0 + static_cast<Tick>(10 * kBitTicks);
  rig.run_until(end - 1);
  EXPECT_FALSE(rig.lsr() & COMLSR_TEMT);
  rig.run_until(end);
  EXPECT_TRUE(rig.lsr() & COMLSR_TEMT);
  EXPECT_EQ(rig.terminal.received(), "A");
  EXPECT_EQ(rig.terminal.framing_errors(), 0u);
  // Edges: start falls at t0, d0 rises after 1 bit, d1 falls after 2, d6 rises after 7,
  // d7 falls after 8, the stop bit rises after 9.
  ASSERT_EQ(tx.edges.size(), 6u);
  const int bits[] = {0, 1, 2, 7, 8, 9};
  for (int i = 0; i < 6; ++i) {
    // Each edge is timed from the start of the frame, so rounding does not add up: the stop bit
    // rises at 14997, where nine separately cut bits of 1666 would give 14994.
    EXPECT_EQ(tx.edges[i].when, t0 + static_cast<Tick>(bits[i] * kBitTicks)) << i;
    EXPECT_EQ(tx.edges[i].level, i % 2 == 1) << i;
  }
}

TEST(Uart, ThreTemtAndTxInterruptFollowHoldingAndShiftRegisters) {
  UartRig rig;
  rig.uart.write(kIen, 1, COMIEN_ETBEI_EN);
  EXPECT_EQ(rig.iir(), COMIIR_STA_TXBUFEMPTY) << "enabling ETBEI with THR empty raises it";
  EXPECT_TRUE(rig.irq.level[UART_IRQn]);
  EXPECT_EQ(rig.uart.read(kIir, 1), COMIIR_STA_TXBUFEMPTY);
  EXPECT_EQ(rig.iir(), COMIIR_NINT_SET) << "a COMIIR read reporting THRE clears it";
  EXPECT_FALSE(rig.irq.level[UART_IRQn]);

  const Tick t0 = rig.scheduler.now();
  rig.uart.write(kTx, 1, 'x');  // straight on to the shift register: THRE again at once
  // THRE without TEMT means the holding register is free while the shift register is still
  // sending.
  EXPECT_EQ(rig.lsr(), COMLSR_THRE);
  // This read clears the report raised by 'x', so the one seen after the first frame can only come
  // from 'y' moving on.
  EXPECT_EQ(rig.uart.read(kIir, 1), COMIIR_STA_TXBUFEMPTY);
  rig.uart.write(kTx, 1, 'y');  // waits in the holding register
  EXPECT_EQ(rig.lsr(), 0u);
  EXPECT_EQ(rig.iir(), COMIIR_NINT_SET);
  const Tick frame = static_cast<Tick>(10 * kBitTicks);
  rig.run_until(t0 + frame - 1);
  EXPECT_EQ(rig.lsr(), 0u);
  rig.run_until(t0 + frame);
  EXPECT_EQ(rig.lsr(), COMLSR_THRE) << "'y' moved on, 'x' is done";
  EXPECT_EQ(rig.iir(), COMIIR_STA_TXBUFEMPTY);
  EXPECT_TRUE(rig.irq.level[UART_IRQn]);
  // The second frame follows without a gap: two frames of 16664 ticks end at 33328, which is also
  // 20 bit times cut to whole ticks.
  rig.run_until(t0 + static_cast<Tick>(20 * kBitTicks));
  EXPECT_EQ(rig.lsr(), COMLSR_THRE | COMLSR_TEMT);
  EXPECT_EQ(rig.terminal.received(), "xy");
}

TEST(Uart, ReceivedByteRaisesCode2UntilComrxIsRead) {
  UartRig rig;
  // ETBEI stays off, since the pending transmit report would otherwise show in COMIIR once the
  // received byte is read.
  rig.uart.write(kIen, 1, COMIEN_ERBFI_EN | COMIEN_ELSI_EN);
  rig.terminal.send('Z');
  // A frame takes ten bit times; the eleventh is margin.
  rig.run_for(static_cast<Tick>(11 * kBitTicks));
  EXPECT_EQ(rig.lsr() & COMLSR_DR, COMLSR_DR);
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXBUFFULL);
  EXPECT_TRUE(rig.irq.level[UART_IRQn]);
  EXPECT_EQ(rig.uart.peek(kRx, 1), 'Z');
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXBUFFULL) << "peek clears nothing";
  EXPECT_EQ(rig.uart.read(kIir, 1), COMIIR_STA_RXBUFFULL);
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXBUFFULL) << "a COMIIR read does not clear code 2";
  EXPECT_EQ(rig.uart.read(kRx, 1), 'Z');
  EXPECT_EQ(rig.iir(), COMIIR_NINT_SET);
  EXPECT_FALSE(rig.irq.level[UART_IRQn]);
}

TEST(Uart, LineStatusCode3TakesPriorityAndClearsWhenComlsrIsRead) {
  UartRig rig;
  // Enables the four interrupt sources at once, so COMIIR has to choose by priority. The transmit
  // report is pending from here on because THR is empty.
  rig.uart.write(kIen, 1, 0x0F);
  // 0x00 with even parity: the parity bit is 0 where the UART expects its stop bit.
  rig.terminal.set_format({9600, 8, 'E', 1});
  rig.terminal.send(0x00);
  rig.run_for(static_cast<Tick>(12 * kBitTicks));
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXLINESTATUS);
  // Reading COMLSR ends the line status report but leaves the byte in COMRX, so code 2 shows next.
  EXPECT_EQ(rig.uart.read(kLsr, 1) & (COMLSR_FE | COMLSR_DR), COMLSR_FE | COMLSR_DR);
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXBUFFULL) << "the byte itself is still there";
  // Empties the receiver, so the overrun below comes from 'a' and 'b' and not from this byte.
  rig.uart.read(kRx, 1);

  // Two bytes without reading: overrun.
  rig.terminal.set_format({9600, 8, 'N', 1});
  rig.terminal.send("ab");
  rig.run_for(static_cast<Tick>(25 * kBitTicks));
  EXPECT_EQ(rig.iir(), COMIIR_STA_RXLINESTATUS);
  EXPECT_EQ(rig.uart.read(kLsr, 1) & COMLSR_OE, COMLSR_OE);
  // The newer byte replaces the unread one, so 'a' is lost.
  EXPECT_EQ(rig.uart.read(kRx, 1), 'b');
  EXPECT_EQ(rig.iir(), COMIIR_STA_TXBUFEMPTY)
      << "THRE, pending since ETBEI was enabled, comes last";
}

// SendString waits for the transmit report of each byte; a line status report that comes first
// (a framing error on RX) must not take it away.
TEST(Uart, ComiirReadReportingLineStatusLeavesTheTransmitReportPending) {
  UartRig rig;
  rig.uart.write(kIen, 1, 0x0F);  // THR empty: the transmit report is pending from here on
  rig.terminal.set_format({9600, 8, 'E', 1});
  rig.terminal.send(0x00);  // its parity bit 0 is a low stop bit to the UART: framing error
  rig.run_for(static_cast<Tick>(12 * kBitTicks));
  EXPECT_EQ(rig.uart.read(kIir, 1), COMIIR_STA_RXLINESTATUS);
  // The higher reports are cleared in order of priority, line status by COMLSR and then the byte
  // by COMRX, until the transmit report comes to the front.
  rig.uart.read(kLsr, 1);
  rig.uart.read(kRx, 1);
  EXPECT_EQ(rig.uart.read(kIir, 1), COMIIR_STA_TXBUFEMPTY);
  EXPECT_EQ(rig.iir(), COMIIR_NINT_SET);
}

TEST(Uart, HeldLowLineIsABreak) {
  UartRig rig;
  rig.pins.drive_external(kRxPin, false);
  // Low for the length of three frames, yet it has to count as a single character of value 0.
  rig.run_for(static_cast<Tick>(30 * kBitTicks));
  rig.pins.drive_external(kRxPin, true);
  // After the line returns high there is time for further frames, so a false second character
  // would have arrived by the checks below.
  rig.run_for(static_cast<Tick>(30 * kBitTicks));
  const std::uint32_t lsr = rig.uart.read(kLsr, 1);
  EXPECT_EQ(lsr & (COMLSR_BI | COMLSR_FE | COMLSR_DR), COMLSR_BI | COMLSR_FE | COMLSR_DR);
  EXPECT_EQ(rig.uart.read(kRx, 1), 0u);
  EXPECT_EQ(rig.lsr() & COMLSR_DR, 0u) << "one break, one character";
}

TEST(Uart, LoopbackFeedsTheReceiverAndModemLinesWithCode0ForModemStatus) {
  UartRig rig;
  rig.uart.write(kIen, 1, COMIEN_EDSSI_EN);
  rig.uart.write(kMcr, 1, COMMCR_LOOPBACK_EN | COMMCR_RTS_EN);
  EXPECT_EQ(rig.iir(), COMIIR_STA_MODEMSTATUS);
  // In loopback RTS feeds CTS, and DCTS records that it changed. The read clears the change, which
  // ends the interrupt.
  EXPECT_EQ(rig.uart.read(kMsr, 1), COMMSR_CTS | COMMSR_DCTS);
  EXPECT_EQ(rig.iir(), COMIIR_NINT_SET);
  // Starts after loopback is switched on, so an edge recorded here could only come from the byte
  // leaking to the pin.
  PinRecorder tx(rig.pins, kTxPin);
  rig.uart.write(kTx, 1, 0x5A);
  rig.run_for(static_cast<Tick>(11 * kBitTicks));
  EXPECT_TRUE(tx.edges.empty()) << "the pin idles high in loopback";
  EXPECT_EQ(rig.uart.read(kRx, 1), 0x5A);
  EXPECT_TRUE(rig.terminal.received().empty());
}

TEST(Uart, BreakBitHoldsTheLineLow) {
  UartRig rig;
  // 0x43 is the 8N1 setting 0x03 with the break bit 0x40 added; taking that bit away lets the line
  // return to idle high.
  rig.uart.write(kLcr, 1, 0x43);
  EXPECT_FALSE(rig.pins.level(kTxPin));
  rig.uart.write(kLcr, 1, 0x03);
  EXPECT_TRUE(rig.pins.level(kTxPin));
}

TEST(Uart, StoppedUartHoldsTheByteUntilItRunsAgain) {
  constexpr std::uint32_t kClkdis = 0x2C;  // CLKDIS
  struct Case {
    const char* what;
    bool clock_register;  // the write goes to clock control, else to the UART
    std::uint32_t offset, stop, run;
  };
  // Each case stops the UART in a different way and restores the value UartRig runs with. 0x007C
  // is 0x0074 with CLKDIS bit 3 set, which gates the UART clock.
  for (auto c : {Case{"clock gated", true, kClkdis, 0x007C, 0x0074},
                 Case{"COMCON disable", false, kCon, COMCON_DISABLE_EN, 0x00},
                 Case{"divisor 0", false, kDiv, 0x0000, 0x0034}}) {
    SCOPED_TRACE(c.what);
    UartRig rig;
    auto write = [&](std::uint32_t value) {
      if (c.clock_register) {
        rig.clocks.write(c.offset, 2, value);
      } else {
        // COMDIV is written two bytes wide, COMCON one.
        rig.uart.write(c.offset, c.offset == kDiv ? 2 : 1, value);
      }
    };
    write(c.stop);
    rig.uart.write(kTx, 1, 'q');
    rig.run_for(static_cast<Tick>(20 * kBitTicks));
    // Both bits clear means the byte waits in the holding register; a running UART would have
    // moved it on and set THRE at once.
    EXPECT_EQ(rig.lsr() & (COMLSR_THRE | COMLSR_TEMT), 0u);
    EXPECT_TRUE(rig.terminal.received().empty());
    write(c.run);
    rig.run_for(static_cast<Tick>(11 * kBitTicks));
    EXPECT_EQ(rig.terminal.received(), "q");
  }
}

TEST(Uart, TxPinCarriesTheUartOnlyWhereGpconGivesItToTheUart) {
  UartRig rig;
  rig.gp0.write(0x00 /* GPCON */, 2, 0x0000);
  rig.uart.write(kLcr, 1, 0x43);  // break: the UART's line is low
  EXPECT_TRUE(rig.pins.level(kTxPin)) << "GPIO input with its pull-up";
  // Gives P0.2 back to the UART while the break is still on, so the pin has to take the line's
  // present level without a new COMLCR write.
  rig.gp0.write(0x00 /* GPCON */, 2, 0x0030);
  EXPECT_FALSE(rig.pins.level(kTxPin));
}

}  // namespace
}  // namespace velmor::test

namespace velmor::test {
namespace {

TEST(Uart, FrameFormatsFromComlcrDecodeAtTheTerminalWithTheSameSettings) {
  struct Case {
    std::uint8_t lcr;
    SerialFormat format;
    double bits;  // frame length in bit times
  };
  // The low two bits of COMLCR are the data bits minus 5, 0x04 adds stop time, 0x08 parity, and
  // 0x10 makes it even. For five data bits the extra stop time is half a bit: 1 + 5 + 1.5 = 7.5.
  // The terminal still takes that frame as one stop bit, since the rest looks like an idle line.
  for (auto c : {Case{0x03, {9600, 8, 'N', 1}, 10}, Case{0x1B, {9600, 8, 'E', 1}, 11},
                 Case{0x0A, {9600, 7, 'O', 1}, 10}, Case{0x07, {9600, 8, 'N', 2}, 11},
                 Case{0x00, {9600, 5, 'N', 1}, 7}, Case{0x04, {9600, 5, 'N', 1}, 7.5}}) {
    SCOPED_TRACE(int(c.lcr));
    UartRig rig;
    rig.terminal.set_format(c.format);
    rig.uart.write(kLcr, 1, c.lcr);
    const Tick t0 = rig.scheduler.now();
    // 0x15 is 10101 in binary and fits into five data bits, so the same byte serves the shortest
    // format too.
    rig.uart.write(kTx, 1, 0x15);
    ASSERT_TRUE(rig.run_until_true([&] { return rig.lsr() & COMLSR_TEMT; }, 100000));
    // TEMT marks the end of the stop time, so this measures the whole frame: 7.5 bits are 12498
    // ticks.
    EXPECT_EQ(rig.scheduler.now() - t0, static_cast<Tick>(c.bits * kBitTicks));
    rig.run_for(static_cast<Tick>(kBitTicks));
    EXPECT_EQ(rig.terminal.received(), "\x15");
    EXPECT_EQ(rig.terminal.framing_errors() + rig.terminal.parity_errors(), 0u);
  }
}

TEST(Uart, ReceiverChecksParity) {
  UartRig rig;
  rig.uart.write(kLcr, 1, 0x1B);  // 8E1
  rig.terminal.set_format({9600, 8, 'O', 1});
  // 0x01 has a single 1, so odd parity sends 0 where the UART expects 1. Both formats are 11 bits
  // long, which keeps the stop bit in place and leaves FE clear; the byte is still delivered.
  rig.terminal.send(0x01);
  rig.run_for(static_cast<Tick>(12 * kBitTicks));
  EXPECT_EQ(rig.uart.read(kLsr, 1) & (COMLSR_PE | COMLSR_FE), COMLSR_PE);
  EXPECT_EQ(rig.uart.read(kRx, 1), 0x01u);
}

}  // namespace
}  // namespace velmor::test
