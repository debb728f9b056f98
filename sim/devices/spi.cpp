#include "devices/spi.hpp"

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr int kEdgesPerByte = 16;

}  // namespace

Spi::Spi(int index, Scheduler& scheduler, InterruptSink& irq, PinMux& mux, ClockControl& clocks)
    : index_(index),
      lines_(index == 0
                 ? Lines{Signal::Spi0Miso, Signal::Spi0Sclk, Signal::Spi0Mosi, Signal::Spi0Cs}
                 : Lines{Signal::Spi1Miso, Signal::Spi1Sclk, Signal::Spi1Mosi, Signal::Spi1Cs}),
      scheduler_(scheduler),
      irq_(irq),
      mux_(mux),
      clocks_(clocks) {
  clocks_.on_change([this] {
    if (active_ && !can_run()) abandon();
  });
  reset();
}

Tick Spi::half_period() const {
  return Tick{1u + (div_ & reg::SPIDIV_DIV_MSK)} * clocks_.spi_divider(index_);
}

bool Spi::can_run() const {
  auto clock = index_ == 0 ? PeripheralClock::Spi0 : PeripheralClock::Spi1;
  return (con_ & reg::SPICON_ENABLE) && (con_ & reg::SPICON_MASEN) && clocks_.running(clock);
}

std::uint16_t Spi::status() const {
  const unsigned rx = static_cast<unsigned>(rx_fifo_.size());
  const unsigned tx = static_cast<unsigned>(tx_fifo_.size());
  const unsigned threshold = ((con_ & reg::SPICON_MOD_MSK) >> reg::SPICON_MOD_POS) + 1;
  std::uint16_t st =
      static_cast<std::uint16_t>((rx << reg::SPISTA_RXFSTA_POS) | (tx << reg::SPISTA_TXFSTA_POS));
  if (active_ || tx > 0) st |= reg::SPISTA_TX_SET;
  if (rx >= threshold) st |= reg::SPISTA_RX_SET;
  if (rx > threshold) st |= reg::SPISTA_RXS_SET;
  if (rx_overflow_) st |= reg::SPISTA_RXOF_SET;
  if ((st & reg::SPISTA_RX) || rx_overflow_) st |= reg::SPISTA_IRQ_SET;
  return st;
}

std::uint32_t Spi::peek(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::SPISTA_OFFSET:
      return status();
    case reg::SPIRX_OFFSET:
      return rx_fifo_.empty() ? last_rx_ : rx_fifo_.front();
    case reg::SPITX_OFFSET:
      return 0;
    case reg::SPIDIV_OFFSET:
      return div_;
    case reg::SPICON_OFFSET:
      return con_;
    case reg::SPIDMA_OFFSET:
      return dma_;
    case reg::SPICNT_OFFSET:
      return cnt_;
    default:
      return 0;
  }
}

std::uint32_t Spi::read(std::uint32_t offset, unsigned width) {
  std::uint32_t value = peek(offset, width);
  if (offset == reg::SPISTA_OFFSET) {
    rx_overflow_ = false;  // RXOF clears when the status is read
    update();
  } else if (offset == reg::SPIRX_OFFSET) {
    if (!rx_fifo_.empty()) {
      last_rx_ = rx_fifo_.front();
      rx_fifo_.pop_front();
    }
    if (!(con_ & reg::SPICON_TIM)) {  // TIM_RXRD: reading SPIRX starts the next transfer
      if (tx_fifo_.empty() && can_run() && !active_) tx_fifo_.push_back(0);
      try_start();
    }
    update();
  }
  return value;
}

void Spi::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  switch (offset) {
    case reg::SPITX_OFFSET:
      if (tx_fifo_.size() == kFifoDepth) {
        guest_error("write dropped: the transmit FIFO is full");
      } else if (!(con_ & reg::SPICON_TFLUSH)) {
        tx_fifo_.push_back(static_cast<std::uint8_t>(value));
      }
      if (con_ & reg::SPICON_TIM) try_start();
      break;
    case reg::SPIDIV_OFFSET:
      div_ = static_cast<std::uint16_t>(value);
      break;
    case reg::SPICON_OFFSET:
      con_ = static_cast<std::uint16_t>(value);
      if (con_ & reg::SPICON_RFLUSH) rx_fifo_.clear();
      if (con_ & reg::SPICON_TFLUSH) tx_fifo_.clear();
      if (active_ && !can_run()) abandon();
      if (!active_) idle_lines();  // CPOL may have changed
      break;
    case reg::SPIDMA_OFFSET:
      dma_ = static_cast<std::uint16_t>(value);
      break;
    case reg::SPICNT_OFFSET:
      cnt_ = static_cast<std::uint16_t>(value);
      break;
    default:  // SPISTA and SPIRX
      guest_error("write to a read-only register, ignored");
      break;
  }
  update();
}

void Spi::reset() {
  scheduler_.cancel(event_);
  const bool spi0 = index_ == 0;
  con_ = spi0 ? reg::SPI0CON_RVAL : reg::SPI1CON_RVAL;
  div_ = spi0 ? reg::SPI0DIV_RVAL : reg::SPI1DIV_RVAL;
  dma_ = spi0 ? reg::SPI0DMA_RVAL : reg::SPI1DMA_RVAL;
  cnt_ = spi0 ? reg::SPI0CNT_RVAL : reg::SPI1CNT_RVAL;
  tx_fifo_.clear();
  rx_fifo_.clear();
  rx_overflow_ = false;
  last_rx_ = spi0 ? reg::SPI0RX_RVAL : reg::SPI1RX_RVAL;
  active_ = false;
  idle_lines();
  mux_.drive(lines_.mosi, false);
  update();
}

void Spi::idle_lines() {
  mux_.drive(lines_.sclk, con_ & reg::SPICON_CPOL);
  mux_.drive(lines_.cs, true);
}

void Spi::try_start() {
  if (active_ || tx_fifo_.empty() || !can_run()) return;
  tx_byte_ = tx_fifo_.front();
  tx_fifo_.pop_front();
  rx_byte_ = 0;
  active_ = true;
  half_ = half_period();
  start_ = scheduler_.now();
  mux_.drive(lines_.cs, false);
  mux_.drive(lines_.sclk, con_ & reg::SPICON_CPOL);
  if (!(con_ & reg::SPICON_CPHA)) mux_.drive(lines_.mosi, wire_bit(0));
  event_ = scheduler_.schedule_at(start_ + half_, [this] { edge(1); });
}

bool Spi::wire_bit(int i) const {
  return (con_ & reg::SPICON_LSB) ? (tx_byte_ >> i) & 1 : (tx_byte_ >> (7 - i)) & 1;
}

void Spi::edge(int k) {
  const bool leading = k % 2 == 1;
  const bool cpha = con_ & reg::SPICON_CPHA;
  const int i = (k - 1) / 2;  // the bit this edge belongs to, in wire order
  if (leading != cpha) {
    // Sample before the clock moves: a slave that shifts on this edge is seen with its old bit.
    bool in = (con_ & reg::SPICON_LOOPBACK) ? mux_.output(lines_.mosi) : mux_.sense(lines_.miso);
    if (in) rx_byte_ |= (con_ & reg::SPICON_LSB) ? (1u << i) : (0x80u >> i);
  }
  const bool cpol = con_ & reg::SPICON_CPOL;
  mux_.drive(lines_.sclk, leading ? !cpol : cpol);
  if (cpha && leading) {
    mux_.drive(lines_.mosi, wire_bit(i));
  } else if (!cpha && !leading && i + 1 < 8) {
    mux_.drive(lines_.mosi, wire_bit(i + 1));
  }
  if (k == kEdgesPerByte) {
    finish();
  } else {
    event_ = scheduler_.schedule_at(start_ + Tick(k + 1) * half_, [this, k] { edge(k + 1); });
  }
}

void Spi::finish() {
  active_ = false;
  ++transfers_;
  cnt_ = static_cast<std::uint16_t>((cnt_ + 1) & 0xFF);
  if (!(con_ & reg::SPICON_RFLUSH)) {
    if (rx_fifo_.size() < kFifoDepth) {
      rx_fifo_.push_back(rx_byte_);
    } else {
      rx_overflow_ = true;
      if (con_ & reg::SPICON_RXOF) {  // overwrite mode: the new byte replaces the oldest
        rx_fifo_.pop_front();
        rx_fifo_.push_back(rx_byte_);
      }
    }
  }
  const bool more = !tx_fifo_.empty() && can_run();
  update();
  if (more && (con_ & reg::SPICON_CON)) {
    try_start();  // CS stays low
    return;
  }
  mux_.drive(lines_.cs, true);
  // Without CON, CS stays high for half a clock period before the next queued byte.
  if (more) event_ = scheduler_.schedule_in(half_, [this] { try_start(); });
}

void Spi::abandon() {
  scheduler_.cancel(event_);
  active_ = false;
  idle_lines();
  mux_.drive(lines_.mosi, false);
  update();
}

void Spi::update() {
  irq_.set_irq_level(index_ == 0 ? reg::SPI0_IRQn : reg::SPI1_IRQn, status() & reg::SPISTA_IRQ);
}

}  // namespace velmor
