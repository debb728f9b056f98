#include "devices/spi.hpp"

#include <array>

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr int kEdgesPerByte = 16;

SpiRegisters reset_registers(int index) {
  const bool spi0 = index == 0;
  return {
      .con = spi0 ? reg::SPI0CON_RVAL : reg::SPI1CON_RVAL,
      .div = spi0 ? reg::SPI0DIV_RVAL : reg::SPI1DIV_RVAL,
      .dma = spi0 ? reg::SPI0DMA_RVAL : reg::SPI1DMA_RVAL,
      .cnt = spi0 ? reg::SPI0CNT_RVAL : reg::SPI1CNT_RVAL,
      .tx_fifo = {},
      .rx_fifo = {},
      .rx_overflow = false,
      .last_rx = spi0 ? reg::SPI0RX_RVAL : reg::SPI1RX_RVAL,
  };
}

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
  return Tick{1u + (regs_.div & reg::SPIDIV_DIV_MSK)} * clocks_.spi_divider(index_);
}

bool Spi::can_run() const {
  auto clock = index_ == 0 ? PeripheralClock::Spi0 : PeripheralClock::Spi1;
  return (regs_.con & reg::SPICON_ENABLE) && (regs_.con & reg::SPICON_MASEN) &&
         clocks_.running(clock);
}

std::uint16_t Spi::status() const {
  const unsigned rx = static_cast<unsigned>(regs_.rx_fifo.size());
  const unsigned tx = static_cast<unsigned>(regs_.tx_fifo.size());
  const unsigned threshold = ((regs_.con & reg::SPICON_MOD_MSK) >> reg::SPICON_MOD_POS) + 1;
  std::uint16_t st =
      static_cast<std::uint16_t>((rx << reg::SPISTA_RXFSTA_POS) | (tx << reg::SPISTA_TXFSTA_POS));
  if (active_ || tx > 0) st |= reg::SPISTA_TX_SET;
  if (rx >= threshold) st |= reg::SPISTA_RX_SET;
  if (rx > threshold) st |= reg::SPISTA_RXS_SET;
  if (regs_.rx_overflow) st |= reg::SPISTA_RXOF_SET;
  if ((st & reg::SPISTA_RX) || regs_.rx_overflow) st |= reg::SPISTA_IRQ_SET;
  return st;
}

std::uint32_t Spi::peek(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::SPISTA_OFFSET:
      return status();
    case reg::SPIRX_OFFSET:
      return regs_.rx_fifo.empty() ? regs_.last_rx : regs_.rx_fifo.front();
    case reg::SPITX_OFFSET:
      return 0;
    case reg::SPIDIV_OFFSET:
      return regs_.div;
    case reg::SPICON_OFFSET:
      return regs_.con;
    case reg::SPIDMA_OFFSET:
      return regs_.dma;
    case reg::SPICNT_OFFSET:
      return regs_.cnt;
    default:
      return 0;
  }
}

std::uint32_t Spi::read(std::uint32_t offset, unsigned width) {
  std::uint32_t value = peek(offset, width);
  if (offset == reg::SPISTA_OFFSET) {
    // RXOF clears when the status is read; the interrupt line follows the status, so it can
    // change only when RXOF was set.
    if (regs_.rx_overflow) {
      regs_.rx_overflow = false;
      update();
    }
  } else if (offset == reg::SPIRX_OFFSET) {
    if (!regs_.rx_fifo.empty()) {
      regs_.last_rx = regs_.rx_fifo.front();
      regs_.rx_fifo.pop_front();
    }
    if (!(regs_.con & reg::SPICON_TIM)) {  // TIM_RXRD: reading SPIRX starts the next transfer
      if (regs_.tx_fifo.empty() && can_run() && !active_) regs_.tx_fifo.push_back(0);
      try_start();
    }
    update();
  }
  return value;
}

void Spi::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  switch (offset) {
    case reg::SPITX_OFFSET:
      if (regs_.tx_fifo.full()) {
        guest_error("write dropped: the transmit FIFO is full");
      } else if (!(regs_.con & reg::SPICON_TFLUSH)) {
        regs_.tx_fifo.push_back(static_cast<std::uint8_t>(value));
      }
      if (regs_.con & reg::SPICON_TIM) try_start();
      break;
    case reg::SPIDIV_OFFSET:
      regs_.div = static_cast<std::uint16_t>(value);
      break;
    case reg::SPICON_OFFSET:
      regs_.con = static_cast<std::uint16_t>(value);
      if (regs_.con & reg::SPICON_RFLUSH) regs_.rx_fifo.clear();
      if (regs_.con & reg::SPICON_TFLUSH) regs_.tx_fifo.clear();
      if (active_ && !can_run()) abandon();
      if (!active_) idle_lines();  // CPOL may have changed
      break;
    case reg::SPIDMA_OFFSET:
      regs_.dma = static_cast<std::uint16_t>(value);
      break;
    case reg::SPICNT_OFFSET:
      regs_.cnt = static_cast<std::uint16_t>(value);
      break;
    default:  // SPISTA and SPIRX
      guest_error("write to a read-only register, ignored");
      break;
  }
  update();
}

void Spi::reset() {
  timer_.cancel();
  quiet_timer_.cancel();
  regs_ = reset_registers(index_);
  active_ = false;
  idle_lines();
  mux_.drive(lines_.mosi, false);
  update();
}

void Spi::idle_lines() {
  mux_.drive(lines_.sclk, regs_.con & reg::SPICON_CPOL);
  mux_.drive(lines_.cs, true);
}

void Spi::try_start() {
  if (active_ || regs_.tx_fifo.empty() || !can_run()) return;
  tx_byte_ = regs_.tx_fifo.front();
  regs_.tx_fifo.pop_front();
  rx_byte_ = 0;
  active_ = true;
  half_ = half_period();
  start_ = scheduler_.now();
  mux_.drive(lines_.cs, false);
  mux_.drive(lines_.sclk, regs_.con & reg::SPICON_CPOL);
  if (!(regs_.con & reg::SPICON_CPHA)) mux_.drive(lines_.mosi, wire_bit(0));
  schedule_from(1);
}

void Spi::on_timer() {
  if (next_edge_ == 0) {
    try_start();
  } else {
    edge(next_edge_);
  }
}

bool Spi::wire_bit(int i) const {
  return (regs_.con & reg::SPICON_LSB) ? (tx_byte_ >> i) & 1 : (tx_byte_ >> (7 - i)) & 1;
}

// Edge k is 1 to 16: odd ones lead, and bit (k - 1) / 2 is the one they belong to.
bool Spi::samples(int k) const {
  const bool leading = k & 1;
  return leading != static_cast<bool>(regs_.con & reg::SPICON_CPHA);
}

Spi::EdgeLines Spi::lines_at(int k) const {
  const bool leading = k & 1;
  const bool cpha = regs_.con & reg::SPICON_CPHA;
  const bool cpol = regs_.con & reg::SPICON_CPOL;
  const int i = (k - 1) >> 1;
  EdgeLines lines{leading != cpol, std::nullopt};
  if (cpha && leading) {
    lines.mosi = wire_bit(i);
  } else if (!cpha && !leading && i + 1 < 8) {
    lines.mosi = wire_bit(i + 1);
  }
  return lines;
}

void Spi::move_lines(int k) {
  const EdgeLines lines = lines_at(k);
  mux_.drive(lines_.sclk, lines.sclk);
  if (lines.mosi) mux_.drive(lines_.mosi, *lines.mosi);
}

void Spi::edge(int k) {
  edge_work(k);
  if (k == kEdgesPerByte) {
    finish();
    return;
  }
  schedule_from(k + 1);
}

void Spi::edge_work(int k) {
  if (samples(k)) {
    // Sample before the clock moves: a slave that shifts on this edge is seen with its old bit.
    const int i = (k - 1) >> 1;  // the bit this edge belongs to, in wire order
    bool in =
        (regs_.con & reg::SPICON_LOOPBACK) ? mux_.output(lines_.mosi) : mux_.sense(lines_.miso);
    if (in) rx_byte_ |= (regs_.con & reg::SPICON_LSB) ? (1u << i) : (0x80u >> i);
  }
  move_lines(k);
}

// The edges before the last whose lines no one hears at once are quiet: the core sees them
// only through a device access (the status changes at the end of the byte only), so they need
// not end its run. Decided here, where the core's run ends anyway: the next edge that is not
// quiet goes on the timer that ends it.
void Spi::schedule_from(int k) {
  // Who hears each level of the two lines, asked once for all the edges.
  const std::array<std::array<bool, 2>, 2> heard{{
      {mux_.heard(lines_.sclk, false), mux_.heard(lines_.sclk, true)},
      {mux_.heard(lines_.mosi, false), mux_.heard(lines_.mosi, true)},
  }};
  auto heard_at = [&](int edge) {
    const EdgeLines lines = lines_at(edge);
    return heard[0][lines.sclk] || (lines.mosi && heard[1][*lines.mosi]);
  };
  const bool any_heard = heard[0][0] || heard[0][1] || heard[1][0] || heard[1][1];
  int loud = any_heard ? k : kEdgesPerByte;  // as a rule no one hears them: all go quiet
  while (loud < kEdgesPerByte && !heard_at(loud)) ++loud;
  if (loud > k) {
    quiet_edge_ = k;
    last_quiet_edge_ = loud - 1;
    quiet_timer_.schedule_at(start_ + Tick(k) * half_);
  }
  next_edge_ = loud;
  timer_.schedule_at(start_ + Tick(loud) * half_);
}

void Spi::on_quiet_edge() {
  const int k = quiet_edge_;
  edge_work(k);  // first, as the edge's own event would: what it schedules comes before
  if (k < last_quiet_edge_) {
    quiet_edge_ = k + 1;
    quiet_timer_.schedule_at(start_ + Tick(k + 1) * half_);
  }
}

void Spi::finish() {
  active_ = false;
  ++transfers_;
  regs_.cnt = static_cast<std::uint16_t>((regs_.cnt + 1) & 0xFF);
  if (!(regs_.con & reg::SPICON_RFLUSH)) {
    if (!regs_.rx_fifo.full()) {
      regs_.rx_fifo.push_back(rx_byte_);
    } else {
      regs_.rx_overflow = true;
      if (regs_.con & reg::SPICON_RXOF) {  // overwrite mode: the new byte replaces the oldest
        regs_.rx_fifo.pop_front();
        regs_.rx_fifo.push_back(rx_byte_);
      }
    }
  }
  const bool more = !regs_.tx_fifo.empty() && can_run();
  update();
  if (more && (regs_.con & reg::SPICON_CON)) {
    try_start();  // CS stays low
    return;
  }
  mux_.drive(lines_.cs, true);
  // Without CON, CS stays high for half a clock period before the next queued byte.
  if (more) {
    next_edge_ = 0;
    timer_.schedule_in(half_);
  }
}

void Spi::abandon() {
  timer_.cancel();
  quiet_timer_.cancel();
  active_ = false;
  idle_lines();
  mux_.drive(lines_.mosi, false);
  update();
}

void Spi::update() {
  irq_.set_irq_level(index_ == 0 ? reg::SPI0_IRQn : reg::SPI1_IRQn, status() & reg::SPISTA_IRQ);
}

}  // namespace velmor
