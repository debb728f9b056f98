/*
 * Turns register accesses, clock changes and timer events into serial frames on the TX pin, and
 * the level of the RX line back into received bytes. Both directions share regs_: a COMTX write
 * fills thr, try_start_frame turns it into a frame of half bits, and tx_bit steps through that
 * from timer to timer; on_rxd starts a frame at a low level and rx_sample collects it into rbr. In
 * loopback set_txd hands its level straight to on_rxd. COMLSR and COMIIR are computed from regs_
 * on demand, so a change that can affect the interrupt has to be followed by update().
 */
#include "devices/uart.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr std::uint8_t kLineErrors =
    reg::COMLSR_OE | reg::COMLSR_PE | reg::COMLSR_FE | reg::COMLSR_BI;
// The COMMSR bits that a read clears; the input levels in the same register survive it.
constexpr std::uint8_t kModemDeltas =
    reg::COMMSR_DCTS | reg::COMMSR_DDSR | reg::COMMSR_TERI | reg::COMMSR_DDCD;

// thre_pending starts false although thr is empty, so the first transmit-empty report after a
// reset comes from a COMIEN write that turns ETBEI on, or from a frame that starts.
constexpr UartRegisters kResetRegisters{
    .ien = reg::COMIEN_RVAL,
    .lcr = reg::COMLCR_RVAL,
    .mcr = reg::COMMCR_RVAL,
    .msr = reg::COMMSR_RVAL,
    .fbr = reg::COMFBR_RVAL,
    .div = reg::COMDIV_RVAL,
    .con = reg::COMCON_RVAL,
    .rbr = reg::COMRX_RVAL,
    .dr = false,
    .oe = false,
    .pe = false,
    .fe = false,
    .bi = false,
    .thr = std::nullopt,
    .thre_pending = false,
};

unsigned word_length(std::uint8_t lcr) {
  return 5 + (lcr & reg::COMLCR_WLS_MSK);
}

// The parity bit that goes with `data` under the line settings.
bool parity_bit(std::uint8_t lcr, std::uint32_t data) {
  const bool even = lcr & reg::COMLCR_EPS;
  // Stick parity ignores the data: the bit is 0 with EPS set and 1 with it clear.
  if (lcr & reg::COMLCR_SP) return !even;
  const bool odd_ones = std::popcount(data) & 1;
  // Data 0x41 has two ones, so even parity adds 0 and odd parity adds 1.
  return even ? odd_ones : !odd_ones;
}

// Each of the eight low bits of `bits` twice in a row, bit 0 first: a byte in half bits.
std::uint32_t in_half_bits(std::uint32_t bits) {
  // Three steps spread the bits until bit i sits at 2i, and the last shift copies it into 2i + 1.
  // For 0x05 the steps give 0x05, 0x11 and 0x11, and the result is 0x33.
  std::uint32_t x = bits & 0xFF;
  x = (x | (x << 4)) & 0x0F0F;
  x = (x | (x << 2)) & 0x3333;
  x = (x | (x << 1)) & 0x5555;
  return x | (x << 1);
}

}  // namespace

Uart::Uart(Scheduler& scheduler, InterruptSink& irq, PinMux& mux, ClockControl& clocks)
    : scheduler_(scheduler), irq_(irq), mux_(mux), clocks_(clocks) {
  clocks_.on_change([this] { clocks_changed(); });
  // Pin changes are dropped in loopback, where set_txd feeds the receiver instead.
  mux_.on_input(Signal::UartRxd, [this](bool level, Tick when) {
    if (!(regs_.mcr & reg::COMMCR_LOOPBACK)) on_rxd(level, when);
  });
  // regs_ has no initialisers of its own, so it holds nothing usable before this call.
  reset();
}

// ---- Registers -------------------------------------------------------------------------------

std::uint8_t Uart::lsr() const {
  std::uint8_t v = 0;
  if (regs_.dr) v |= reg::COMLSR_DR;
  if (regs_.oe) v |= reg::COMLSR_OE;
  if (regs_.pe) v |= reg::COMLSR_PE;
  if (regs_.fe) v |= reg::COMLSR_FE;
  if (regs_.bi) v |= reg::COMLSR_BI;
  if (!regs_.thr) v |= reg::COMLSR_THRE;
  if (!regs_.thr && !tx_.busy) v |= reg::COMLSR_TEMT;
  return v;
}

std::uint8_t Uart::iir() const {
  const bool line_error = regs_.oe || regs_.pe || regs_.fe || regs_.bi;  // lsr() & kLineErrors
  if ((regs_.ien & reg::COMIEN_ELSI) && line_error) return reg::COMIIR_STA_RXLINESTATUS;
  if ((regs_.ien & reg::COMIEN_ERBFI) && regs_.dr) return reg::COMIIR_STA_RXBUFFULL;
  if ((regs_.ien & reg::COMIEN_ETBEI) && regs_.thre_pending) return reg::COMIIR_STA_TXBUFEMPTY;
  if ((regs_.ien & reg::COMIEN_EDSSI) && (regs_.msr & kModemDeltas))
    return reg::COMIIR_STA_MODEMSTATUS;
  return reg::COMIIR_NINT_SET;
}

std::uint32_t Uart::peek(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::COMRX_OFFSET:
      return regs_.rbr;
    case reg::COMIEN_OFFSET:
      return regs_.ien;
    case reg::COMIIR_OFFSET:
      return iir();
    case reg::COMLCR_OFFSET:
      return regs_.lcr;
    case reg::COMMCR_OFFSET:
      return regs_.mcr;
    case reg::COMLSR_OFFSET:
      return lsr();
    case reg::COMMSR_OFFSET:
      return regs_.msr;
    case reg::COMFBR_OFFSET:
      return regs_.fbr;
    case reg::COMDIV_OFFSET:
      return regs_.div;
    case reg::COMCON_OFFSET:
      return regs_.con;
    default:
      return 0;
  }
}

std::uint32_t Uart::read(std::uint32_t offset, unsigned width) {
  // The value is taken before anything is cleared, so the guest still sees the flags that this
  // read removes.
  const std::uint32_t value = peek(offset, width);
  // What a read clears; the interrupt line follows the registers, so it can move only when
  // the read did clear something.
  bool cleared = false;
  switch (offset) {
    case reg::COMRX_OFFSET:
      // Only DR goes; rbr keeps the byte until the next one arrives, and reading again returns it.
      cleared = std::exchange(regs_.dr, false);
      break;
    case reg::COMIIR_OFFSET:
      // The report is used up only if this read showed it. With an enabled line error pending,
      // COMIIR gives that first and the transmit-empty report stays for a later read.
      if (value == reg::COMIIR_STA_TXBUFEMPTY) cleared = std::exchange(regs_.thre_pending, false);
      break;
    case reg::COMLSR_OFFSET:
      cleared = regs_.oe || regs_.pe || regs_.fe || regs_.bi;
      regs_.oe = regs_.pe = regs_.fe = regs_.bi = false;
      break;
    case reg::COMMSR_OFFSET:
      cleared = regs_.msr & kModemDeltas;
      regs_.msr &= static_cast<std::uint8_t>(~kModemDeltas);
      break;
    default:
      break;
  }
  if (cleared) update();
  return value;
}

void Uart::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  switch (offset) {
    case reg::COMTX_OFFSET:
      if (regs_.thr) guest_error("write over a byte still waiting, which it replaces");
      regs_.thr = byte;
      // Cleared before try_start_frame, which sets it again if the byte moves straight into the
      // shift register; the other way round that new report would be lost.
      regs_.thre_pending = false;
      try_start_frame();
      break;
    case reg::COMIEN_OFFSET:
      // Enabling the transmit-empty interrupt while the holding register is empty raises it.
      if ((byte & reg::COMIEN_ETBEI) && !(regs_.ien & reg::COMIEN_ETBEI) && !regs_.thr)
        regs_.thre_pending = true;
      regs_.ien = byte;
      break;
    case reg::COMLCR_OFFSET:
      regs_.lcr = byte;
      set_txd(tx_.txd);  // BRK may have changed
      break;
    case reg::COMMCR_OFFSET:
      regs_.mcr = byte;
      set_txd(tx_.txd);  // LOOPBACK may have changed
      refresh_modem_status();
      break;
    // A divisor may start or stop the baud clock, like the clock gate does.
    case reg::COMFBR_OFFSET:
      regs_.fbr = static_cast<std::uint16_t>(value);
      clocks_changed();
      break;
    case reg::COMDIV_OFFSET:
      regs_.div = static_cast<std::uint16_t>(value);
      clocks_changed();
      break;
    case reg::COMCON_OFFSET:
      regs_.con = byte;
      clocks_changed();
      break;
    default:  // COMIIR, COMLSR and COMMSR are status registers
      guest_error("write to a read-only register, ignored");
      return;
  }
  update();
}

void Uart::reset() {
  tx_timer_.cancel();
  rx_timer_.cancel();
  // The registers go back before set_txd, which reads BRK and LOOPBACK from them. frames_sent_ is
  // left alone and counts across resets.
  regs_ = kResetRegisters;
  tx_ = {};
  rx_ = {};
  set_txd(true);
  update();
}

void Uart::update() {
  // The level is worked out afresh from the registers, so an extra call without a change just
  // repeats it.
  irq_level_ = iir() != reg::COMIIR_NINT_SET;
  irq_.set_irq_level(reg::UART_IRQn, irq_level_);
}

// ---- Rate ------------------------------------------------------------------------------------

std::uint64_t Uart::bit_length_2048() const {
  std::uint64_t fraction = 2048;  // M + N / 2048, in 1/2048
  if (regs_.fbr & reg::COMFBR_ENABLE) {
    fraction = ((regs_.fbr & reg::COMFBR_DIVM_MSK) >> reg::COMFBR_DIVM_POS) * 2048u +
               (regs_.fbr & reg::COMFBR_DIVN_MSK);
  }
  // A product of 0 means no rate. With a divider of 1, COMDIV 52, M = 1 and N = 3 it is 32 * 52 *
  // 2051 = 3412864, or 1666.4 ticks per bit. The first factor has to be 64 bits wide: COMDIV
  // 0xFFFF with M = 2 already passes 32 bits.
  return std::uint64_t{clocks_.uart_divider()} * 32u * regs_.div * fraction;
}

double Uart::baud() const {
  const std::uint64_t bit = bit_length_2048();
  if (bit == 0) return 0;
  return static_cast<double>(kOscillatorHz) * 2048.0 / static_cast<double>(bit);
}

bool Uart::running() const {
  return clock_runs() && bit_length_2048() > 0;
}

bool Uart::clock_runs() const {
  return !(regs_.con & reg::COMCON_DISABLE) && clocks_.running(PeripheralClock::Uart);
}

void Uart::clocks_changed() {
  // A frame cut off here is lost and not counted in frames_sent_, while thr keeps its byte for the
  // restart. If the UART still runs, a frame in flight goes on at the bit length it began with,
  // because both directions latch that at their start.
  if (!running()) {
    stop_transmitter();
    stop_receiver();
  } else {
    try_start_frame();
  }
  update();
}

// ---- Transmitter -----------------------------------------------------------------------------

void Uart::try_start_frame() {
  // Returns unless the shift register is free, a byte waits and the clock runs, so it can be
  // called after any change that might make a frame possible. It sets thre_pending without
  // touching the interrupt line; its callers run update() afterwards.
  if (tx_.busy || !regs_.thr || !clock_runs()) return;
  const std::uint64_t bit_2048 = bit_length_2048();
  if (bit_2048 == 0) return;  // no rate: stopped, as running() tells
  // Bits above the word length are dropped: with 5-bit words 0xFF goes out as 0x1F.
  const std::uint32_t data = *regs_.thr & ((1u << word_length(regs_.lcr)) - 1);
  regs_.thr.reset();
  regs_.thre_pending = true;  // the holding register emptied into the shift register
  // The frame in half bits, first half at bit 0: start, data LSB first, parity, stop.
  std::uint32_t halves = 0;
  int n = 0;
  auto put = [&](bool level, int count) {
    if (level) halves |= ((1u << count) - 1) << n;
    n += count;
  };
  // 0x41 with 8 data bits, no parity and one stop bit becomes 0xCC00C, 20 half bits long: start in
  // bits 0-1, data in 2-17, stop in 18-19. The longest frame, 8 bits with parity and two stop
  // bits, takes 24, so 32 bits hold it and leave clear bits above.
  put(false, 2);
  halves |= in_half_bits(data) << n;
  n += 2 * static_cast<int>(word_length(regs_.lcr));
  if (regs_.lcr & reg::COMLCR_PEN) put(parity_bit(regs_.lcr, data), 2);
  int stop_halves = 2;
  // Counting in half bits makes the 1.5 stop bits of a 5-bit word a whole number, 3.
  if (regs_.lcr & reg::COMLCR_STOP) stop_halves = word_length(regs_.lcr) == 5 ? 3 : 4;
  put(true, stop_halves);
  tx_.frame_bits = halves;
  tx_.frame_length = n;
  tx_.frame_half = 0;
  tx_.frame_start = scheduler_.now();
  tx_.bit_2048 = bit_2048;
  tx_.busy = true;
  tx_bit();
}

void Uart::tx_bit() {
  // The stop bits are over. A waiting byte starts at this same tick through a nested tx_bit call,
  // so frames follow each other without a gap.
  if (tx_.frame_half == tx_.frame_length) {
    tx_.busy = false;
    ++frames_sent_;
    try_start_frame();
    update();
    return;
  }
  // The line changes only where the frame's level does, so the next event is the next half bit
  // of another level, or the end of the frame: the lowest set bit of `other` from here on.
  const bool level = (tx_.frame_bits >> tx_.frame_half) & 1;
  set_txd(level);
  const std::uint32_t other = level ? ~tx_.frame_bits : tx_.frame_bits;
  // The frame ends high and the bits above it are clear, so `other` has a set bit left for either
  // level and the search stops at the frame's end at the latest. 0xCC00C gives runs of 2, 2, 10,
  // 2, 2 and 2.
  const int run = std::countr_zero(other >> tx_.frame_half);
  tx_.frame_half = std::min(tx_.frame_half + run, tx_.frame_length);
  // Measured from frame_start rather than from the last event, so the rounding down does not add
  // up over a frame. 4096 is 2048 for the unit times 2 for the half bits.
  const Tick next = tx_.frame_start + (tx_.frame_half * tx_.bit_2048) / 4096;
  tx_timer_.schedule_at(next);
}

void Uart::set_txd(bool level) {
  tx_.txd = level;
  // BRK masks the line but not tx_.txd, so the level the frame asks for comes back once BRK is
  // cleared.
  const bool line = level && !(regs_.lcr & reg::COMLCR_BRK);
  const bool loopback = regs_.mcr & reg::COMMCR_LOOPBACK;
  // In loopback the pin idles high and the transmitter feeds the receiver directly.
  mux_.drive(Signal::UartTxd, loopback ? true : line);
  if (loopback) on_rxd(line, scheduler_.now());
}

void Uart::stop_transmitter() {
  tx_timer_.cancel();
  tx_.busy = false;
  set_txd(true);
}

// ---- Receiver --------------------------------------------------------------------------------

bool Uart::rx_level() const {
  if (regs_.mcr & reg::COMMCR_LOOPBACK) return tx_.txd && !(regs_.lcr & reg::COMLCR_BRK);
  return mux_.sense(Signal::UartRxd);
}

void Uart::on_rxd(bool level, Tick when) {
  if (!running()) return;
  // The first high level only ends the wait; a new frame needs a low level after it.
  if (rx_.wait_high) {
    rx_.wait_high = !level;
    return;
  }
  // Changes inside a frame are ignored, since the timer samples those bits.
  if (rx_.active || level) return;
  rx_.active = true;
  rx_.start = when;
  rx_.bit = 0;
  rx_.bits = 0;
  rx_.bit_2048 = bit_length_2048();
  // Half a bit after the edge, the middle of the start bit.
  rx_timer_.schedule_at(rx_.start + rx_.bit_2048 / 4096);
}

void Uart::rx_sample() {
  const bool level = rx_level();
  const unsigned data_bits = word_length(regs_.lcr);
  const bool parity = regs_.lcr & reg::COMLCR_PEN;
  const unsigned stop_index = 1 + data_bits + (parity ? 1 : 0);
  if (rx_.bit == 0 && level) {  // a glitch, not a start bit
    rx_.active = false;
    return;
  }
  // The start bit lands in bit 0, data from bit 1 up, then parity if enabled, then the stop bit.
  if (level) rx_.bits |= 1u << rx_.bit;
  if (static_cast<unsigned>(rx_.bit) < stop_index) {
    ++rx_.bit;
    // Bit n is sampled 2n + 1 half bits after the edge: the first data bit at 1.5 bits, and the
    // stop bit of an 8-bit word without parity (n = 9) at 9.5.
    const Tick next = rx_.start + ((2u * rx_.bit + 1) * rx_.bit_2048) / 4096;
    rx_timer_.schedule_at(next);
    return;
  }
  // The stop bit: the frame is complete.
  const std::uint32_t data = (rx_.bits >> 1) & ((1u << data_bits) - 1);
  // Without parity this picks up the stop bit, and the check below ignores it.
  const bool parity_received = (rx_.bits >> (1 + data_bits)) & 1;
  // Tested before DR is set for the new byte, which replaces the unread one in rbr.
  if (regs_.dr) regs_.oe = true;
  regs_.rbr = static_cast<std::uint8_t>(data);
  regs_.dr = true;
  if (parity && parity_received != parity_bit(regs_.lcr, data)) regs_.pe = true;
  if (!level) {
    regs_.fe = true;
    if (rx_.bits == 0) regs_.bi = true;  // the line stayed low for the whole frame
    rx_.wait_high = !rx_level();
  }
  rx_.active = false;
  update();
}

void Uart::stop_receiver() {
  rx_timer_.cancel();
  rx_.active = false;
  rx_.wait_high = false;
}

// ---- Modem status ----------------------------------------------------------------------------

std::uint8_t Uart::modem_inputs() const {
  if (!(regs_.mcr & reg::COMMCR_LOOPBACK)) return 0;  // not wired: inactive
  std::uint8_t in = 0;
  if (regs_.mcr & reg::COMMCR_RTS) in |= reg::COMMSR_CTS;
  if (regs_.mcr & reg::COMMCR_DTR) in |= reg::COMMSR_DSR;
  if (regs_.mcr & reg::COMMCR_OUT1) in |= reg::COMMSR_RI;
  if (regs_.mcr & reg::COMMCR_OUT2) in |= reg::COMMSR_DCD;
  return in;
}

void Uart::refresh_modem_status() {
  const std::uint8_t now = modem_inputs();
  // The upper four bits are the input levels as last stored.
  const std::uint8_t before = regs_.msr & 0xF0;
  const std::uint8_t changed = now ^ before;
  // Deltas gather until COMMSR is read: in loopback, RTS switched on and off again leaves DCTS set
  // though CTS is back at 0.
  std::uint8_t deltas = regs_.msr & kModemDeltas;
  if (changed & reg::COMMSR_CTS) deltas |= reg::COMMSR_DCTS;
  if (changed & reg::COMMSR_DSR) deltas |= reg::COMMSR_DDSR;
  // RI reports one direction only: in loopback, clearing OUT1 sets TERI and setting it does not.
  if ((before & reg::COMMSR_RI) && !(now & reg::COMMSR_RI)) deltas |= reg::COMMSR_TERI;
  if (changed & reg::COMMSR_DCD) deltas |= reg::COMMSR_DDCD;
  regs_.msr = now | deltas;
}

}  // namespace velmor
