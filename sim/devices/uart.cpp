#include "devices/uart.hpp"

#include <bit>

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr std::uint8_t kLineErrors =
    reg::COMLSR_OE | reg::COMLSR_PE | reg::COMLSR_FE | reg::COMLSR_BI;
constexpr std::uint8_t kModemDeltas =
    reg::COMMSR_DCTS | reg::COMMSR_DDSR | reg::COMMSR_TERI | reg::COMMSR_DDCD;

unsigned word_length(std::uint8_t lcr) {
  return 5 + (lcr & reg::COMLCR_WLS_MSK);
}

// The parity bit that goes with `data` under the line settings.
bool parity_bit(std::uint8_t lcr, std::uint32_t data) {
  const bool even = lcr & reg::COMLCR_EPS;
  if (lcr & reg::COMLCR_SP) return !even;
  const bool odd_ones = std::popcount(data) & 1;
  return even ? odd_ones : !odd_ones;
}

}  // namespace

Uart::Uart(Scheduler& scheduler, InterruptSink& irq, PinMux& mux, ClockControl& clocks)
    : scheduler_(scheduler), irq_(irq), mux_(mux), clocks_(clocks) {
  clocks_.on_change([this] { clocks_changed(); });
  mux_.on_input(Signal::UartRxd, [this](bool level, Tick when) {
    if (!(mcr_ & reg::COMMCR_LOOPBACK)) on_rxd(level, when);
  });
  reset();
}

// ---- Registers -------------------------------------------------------------------------------

std::uint8_t Uart::lsr() const {
  std::uint8_t v = 0;
  if (dr_) v |= reg::COMLSR_DR;
  if (oe_) v |= reg::COMLSR_OE;
  if (pe_) v |= reg::COMLSR_PE;
  if (fe_) v |= reg::COMLSR_FE;
  if (bi_) v |= reg::COMLSR_BI;
  if (!thr_) v |= reg::COMLSR_THRE;
  if (!thr_ && !tsr_busy_) v |= reg::COMLSR_TEMT;
  return v;
}

std::uint8_t Uart::iir() const {
  if ((ien_ & reg::COMIEN_ELSI) && (lsr() & kLineErrors)) return reg::COMIIR_STA_RXLINESTATUS;
  if ((ien_ & reg::COMIEN_ERBFI) && dr_) return reg::COMIIR_STA_RXBUFFULL;
  if ((ien_ & reg::COMIEN_ETBEI) && thre_pending_) return reg::COMIIR_STA_TXBUFEMPTY;
  if ((ien_ & reg::COMIEN_EDSSI) && (msr_ & kModemDeltas)) return reg::COMIIR_STA_MODEMSTATUS;
  return reg::COMIIR_NINT_SET;
}

std::uint32_t Uart::peek(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::COMRX_OFFSET:
      return rbr_;
    case reg::COMIEN_OFFSET:
      return ien_;
    case reg::COMIIR_OFFSET:
      return iir();
    case reg::COMLCR_OFFSET:
      return lcr_;
    case reg::COMMCR_OFFSET:
      return mcr_;
    case reg::COMLSR_OFFSET:
      return lsr();
    case reg::COMMSR_OFFSET:
      return msr_;
    case reg::COMFBR_OFFSET:
      return fbr_;
    case reg::COMDIV_OFFSET:
      return div_;
    case reg::COMCON_OFFSET:
      return con_;
    default:
      return 0;
  }
}

std::uint32_t Uart::read(std::uint32_t offset, unsigned width) {
  const std::uint32_t value = peek(offset, width);
  switch (offset) {
    case reg::COMRX_OFFSET:
      dr_ = false;
      break;
    case reg::COMIIR_OFFSET:
      if (value == reg::COMIIR_STA_TXBUFEMPTY) thre_pending_ = false;
      break;
    case reg::COMLSR_OFFSET:
      oe_ = pe_ = fe_ = bi_ = false;
      break;
    case reg::COMMSR_OFFSET:
      msr_ &= static_cast<std::uint8_t>(~kModemDeltas);
      break;
    default:
      return value;
  }
  update();
  return value;
}

void Uart::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  switch (offset) {
    case reg::COMTX_OFFSET:
      if (thr_) guest_error("write over a byte still waiting, which it replaces");
      thr_ = byte;
      thre_pending_ = false;
      try_start_frame();
      break;
    case reg::COMIEN_OFFSET:
      // Enabling the transmit-empty interrupt while the holding register is empty raises it.
      if ((byte & reg::COMIEN_ETBEI) && !(ien_ & reg::COMIEN_ETBEI) && !thr_) thre_pending_ = true;
      ien_ = byte;
      break;
    case reg::COMLCR_OFFSET:
      lcr_ = byte;
      set_txd(txd_);  // BRK may have changed
      break;
    case reg::COMMCR_OFFSET:
      mcr_ = byte;
      set_txd(txd_);  // LOOPBACK may have changed
      refresh_modem_status();
      break;
    // A divisor may start or stop the baud clock, like the clock gate does.
    case reg::COMFBR_OFFSET:
      fbr_ = static_cast<std::uint16_t>(value);
      clocks_changed();
      break;
    case reg::COMDIV_OFFSET:
      div_ = static_cast<std::uint16_t>(value);
      clocks_changed();
      break;
    case reg::COMCON_OFFSET:
      con_ = byte;
      clocks_changed();
      break;
    default:  // COMIIR, COMLSR and COMMSR are status registers
      guest_error("write to a read-only register, ignored");
      return;
  }
  update();
}

void Uart::reset() {
  scheduler_.cancel(tx_event_);
  scheduler_.cancel(rx_event_);
  ien_ = reg::COMIEN_RVAL;
  lcr_ = reg::COMLCR_RVAL;
  mcr_ = reg::COMMCR_RVAL;
  msr_ = reg::COMMSR_RVAL;
  fbr_ = reg::COMFBR_RVAL;
  div_ = reg::COMDIV_RVAL;
  con_ = reg::COMCON_RVAL;
  rbr_ = reg::COMRX_RVAL;
  dr_ = oe_ = pe_ = fe_ = bi_ = false;
  thr_.reset();
  thre_pending_ = false;
  tsr_busy_ = false;
  rx_active_ = false;
  rx_wait_high_ = false;
  set_txd(true);
  update();
}

void Uart::update() {
  irq_level_ = iir() != reg::COMIIR_NINT_SET;
  irq_.set_irq_level(reg::UART_IRQn, irq_level_);
}

// ---- Rate ------------------------------------------------------------------------------------

std::uint64_t Uart::bit_length_2048() const {
  std::uint64_t fraction = 2048;  // M + N / 2048, in 1/2048
  if (fbr_ & reg::COMFBR_ENABLE) {
    fraction = ((fbr_ & reg::COMFBR_DIVM_MSK) >> reg::COMFBR_DIVM_POS) * 2048u +
               (fbr_ & reg::COMFBR_DIVN_MSK);
  }
  return std::uint64_t{clocks_.uart_divider()} * 32u * div_ * fraction;
}

double Uart::baud() const {
  const std::uint64_t bit = bit_length_2048();
  if (bit == 0) return 0;
  return static_cast<double>(kOscillatorHz) * 2048.0 / static_cast<double>(bit);
}

bool Uart::running() const {
  return !(con_ & reg::COMCON_DISABLE) && clocks_.running(PeripheralClock::Uart) &&
         bit_length_2048() > 0;
}

void Uart::clocks_changed() {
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
  if (tsr_busy_ || !thr_ || !running()) return;
  const std::uint32_t data = *thr_ & ((1u << word_length(lcr_)) - 1);
  thr_.reset();
  thre_pending_ = true;  // the holding register emptied into the shift register
  // The frame in half bits, first half at bit 0: start, data LSB first, parity, stop.
  std::uint32_t halves = 0;
  int n = 0;
  auto put = [&](bool level, int count) {
    for (int i = 0; i < count; ++i, ++n) {
      if (level) halves |= 1u << n;
    }
  };
  put(false, 2);
  for (unsigned b = 0; b < word_length(lcr_); ++b) put((data >> b) & 1, 2);
  if (lcr_ & reg::COMLCR_PEN) put(parity_bit(lcr_, data), 2);
  int stop_halves = 2;
  if (lcr_ & reg::COMLCR_STOP) stop_halves = word_length(lcr_) == 5 ? 3 : 4;
  put(true, stop_halves);
  frame_bits_ = halves;
  frame_length_ = n;
  frame_half_ = 0;
  frame_start_ = scheduler_.now();
  frame_bit_2048_ = bit_length_2048();
  tsr_busy_ = true;
  tx_bit();
}

void Uart::tx_bit() {
  if (frame_half_ == frame_length_) {
    tsr_busy_ = false;
    ++frames_sent_;
    try_start_frame();
    update();
    return;
  }
  // The line changes only where the frame's level does, so the next event is the next half bit
  // of another level, or the end of the frame.
  const bool level = (frame_bits_ >> frame_half_) & 1;
  set_txd(level);
  do {
    ++frame_half_;
  } while (frame_half_ < frame_length_ && ((frame_bits_ >> frame_half_) & 1) == level);
  const Tick next = frame_start_ + (frame_half_ * frame_bit_2048_) / 4096;
  tx_event_ = scheduler_.schedule_at(next, [this] { tx_bit(); });
}

void Uart::set_txd(bool level) {
  txd_ = level;
  const bool line = level && !(lcr_ & reg::COMLCR_BRK);
  const bool loopback = mcr_ & reg::COMMCR_LOOPBACK;
  // In loopback the pin idles high and the transmitter feeds the receiver directly.
  mux_.drive(Signal::UartTxd, loopback ? true : line);
  if (loopback) on_rxd(line, scheduler_.now());
}

void Uart::stop_transmitter() {
  scheduler_.cancel(tx_event_);
  tsr_busy_ = false;
  set_txd(true);
}

// ---- Receiver --------------------------------------------------------------------------------

bool Uart::rx_level() const {
  if (mcr_ & reg::COMMCR_LOOPBACK) return txd_ && !(lcr_ & reg::COMLCR_BRK);
  return mux_.sense(Signal::UartRxd);
}

void Uart::on_rxd(bool level, Tick when) {
  if (!running()) return;
  if (rx_wait_high_) {
    rx_wait_high_ = !level;
    return;
  }
  if (rx_active_ || level) return;
  rx_active_ = true;
  rx_start_ = when;
  rx_bit_ = 0;
  rx_bits_ = 0;
  rx_bit_2048_ = bit_length_2048();
  rx_event_ = scheduler_.schedule_at(rx_start_ + rx_bit_2048_ / 4096, [this] { rx_sample(); });
}

void Uart::rx_sample() {
  const bool level = rx_level();
  const unsigned data_bits = word_length(lcr_);
  const bool parity = lcr_ & reg::COMLCR_PEN;
  const unsigned stop_index = 1 + data_bits + (parity ? 1 : 0);
  if (rx_bit_ == 0 && level) {  // a glitch, not a start bit
    rx_active_ = false;
    return;
  }
  if (level) rx_bits_ |= 1u << rx_bit_;
  if (static_cast<unsigned>(rx_bit_) < stop_index) {
    ++rx_bit_;
    const Tick next = rx_start_ + ((2u * rx_bit_ + 1) * rx_bit_2048_) / 4096;
    rx_event_ = scheduler_.schedule_at(next, [this] { rx_sample(); });
    return;
  }
  // The stop bit: the frame is complete.
  const std::uint32_t data = (rx_bits_ >> 1) & ((1u << data_bits) - 1);
  const bool parity_received = (rx_bits_ >> (1 + data_bits)) & 1;
  if (dr_) oe_ = true;
  rbr_ = static_cast<std::uint8_t>(data);
  dr_ = true;
  if (parity && parity_received != parity_bit(lcr_, data)) pe_ = true;
  if (!level) {
    fe_ = true;
    if (rx_bits_ == 0) bi_ = true;  // the line stayed low for the whole frame
    rx_wait_high_ = !rx_level();
  }
  rx_active_ = false;
  update();
}

void Uart::stop_receiver() {
  scheduler_.cancel(rx_event_);
  rx_active_ = false;
  rx_wait_high_ = false;
}

// ---- Modem status ----------------------------------------------------------------------------

std::uint8_t Uart::modem_inputs() const {
  if (!(mcr_ & reg::COMMCR_LOOPBACK)) return 0;  // not wired: inactive
  std::uint8_t in = 0;
  if (mcr_ & reg::COMMCR_RTS) in |= reg::COMMSR_CTS;
  if (mcr_ & reg::COMMCR_DTR) in |= reg::COMMSR_DSR;
  if (mcr_ & reg::COMMCR_OUT1) in |= reg::COMMSR_RI;
  if (mcr_ & reg::COMMCR_OUT2) in |= reg::COMMSR_DCD;
  return in;
}

void Uart::refresh_modem_status() {
  const std::uint8_t now = modem_inputs();
  const std::uint8_t before = msr_ & 0xF0;
  const std::uint8_t changed = now ^ before;
  std::uint8_t deltas = msr_ & kModemDeltas;
  if (changed & reg::COMMSR_CTS) deltas |= reg::COMMSR_DCTS;
  if (changed & reg::COMMSR_DSR) deltas |= reg::COMMSR_DDSR;
  if ((before & reg::COMMSR_RI) && !(now & reg::COMMSR_RI)) deltas |= reg::COMMSR_TERI;
  if (changed & reg::COMMSR_DCD) deltas |= reg::COMMSR_DDCD;
  msr_ = now | deltas;
}

}  // namespace velmor
