#include "board/serial_terminal.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

namespace velmor {
namespace {

// The parity bit that makes the count of ones even ('E') or odd ('O').
bool parity_bit(char parity, std::uint32_t data) {
  const bool odd_ones = std::popcount(data) & 1;
  return parity == 'E' ? odd_ones : !odd_ones;
}

}  // namespace

SerialTerminal::SerialTerminal(Pins& pins, Scheduler& scheduler)
    : pins_(pins), scheduler_(scheduler) {
  set_sampling();
  pins_.drive_external(kChipRx, true);  // an idle line is high
  watch_handle_ = pins_.watch(
      kChipTx, [this](PinId, bool level, PinTime when) { on_rx_edge(level, when.tick); });
}

SerialTerminal::~SerialTerminal() {
  pins_.unwatch(watch_handle_);
  scheduler_.cancel(break_event_);
}

void SerialTerminal::set_format(const SerialFormat& format) {
  if (format.baud == 0 || format.baud > kOscillatorHz / 2) {
    throw std::invalid_argument("baud rate " + std::to_string(format.baud) + " out of range");
  }
  if (format.data_bits < 5 || format.data_bits > 8) {
    throw std::invalid_argument("data bits must be 5 to 8");
  }
  if (format.parity != 'N' && format.parity != 'E' && format.parity != 'O') {
    throw std::invalid_argument("parity must be N, E or O");
  }
  if (format.stop_bits != 1 && format.stop_bits != 2) {
    throw std::invalid_argument("stop bits must be 1 or 2");
  }
  format_ = format;
  set_sampling();
}

void SerialTerminal::set_sampling() {
  stop_bit_ = stop_index();
  for (unsigned bit = 0; bit <= stop_bit_; ++bit) sample_offsets_[bit] = half_bits(2 * bit + 1);
}

void SerialTerminal::set_baud(unsigned baud) {
  SerialFormat f = format_;
  f.baud = baud;
  set_format(f);
}

int SerialTerminal::on_byte(ByteListener fn) {
  int handle = next_listener_++;
  listeners_.push_back({handle, std::move(fn)});
  return handle;
}

void SerialTerminal::remove_listener(int handle) {
  for (Listener& listener : listeners_) {
    if (listener.handle == handle) listener.removed = true;
  }
  if (telling_) {
    listener_removed_ = true;
  } else {
    std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
  }
}

Tick SerialTerminal::half_bits(unsigned half) const {
  return Tick{half} * kOscillatorHz / (2u * format_.baud);
}

unsigned SerialTerminal::frame_bits() const {
  return 1 + format_.data_bits + (format_.parity != 'N' ? 1 : 0) + format_.stop_bits;
}

// ---- Receiving from P0.2 ---------------------------------------------------------------------

// The line is decoded from its edges: a frame's levels are recorded as they change, and one event
// at the stop bit's sampling instant reads every bit at the middle of its cell.
void SerialTerminal::on_rx_edge(bool level, Tick when) {
  if (receiving_) {
    rx_edges_.push_back({when, level});
    return;
  }
  if (!level) start_frame(when);
}

void SerialTerminal::start_frame(Tick start) {
  receiving_ = true;
  rx_start_ = start;
  sample_timer_.schedule_at(rx_start_ + sample_offsets_[stop_bit_]);
}

unsigned SerialTerminal::stop_index() const {
  return 1 + format_.data_bits + (format_.parity != 'N' ? 1 : 0);
}

bool SerialTerminal::level_at(Tick when) const {
  bool level = false;  // the start bit's falling edge began the frame
  for (const auto& [at, to] : rx_edges_) {
    if (at > when) break;
    level = to;
  }
  return level;
}

void SerialTerminal::decode_frame() {
  const Tick start_middle = rx_start_ + sample_offsets_[0];
  if (level_at(start_middle)) {
    // A glitch, not a start bit: the next falling edge after its middle may begin a frame.
    receiving_ = false;
    auto edge = std::find_if(rx_edges_.begin(), rx_edges_.end(),
                             [&](const auto& e) { return e.first > start_middle && !e.second; });
    if (edge == rx_edges_.end()) {
      rx_edges_.clear();
      return;
    }
    const Tick next_start = edge->first;
    rx_edges_.erase(rx_edges_.begin(), edge + 1);
    start_frame(next_start);
    return;
  }
  // Every bit's level at the middle of its cell, in one pass over the edges: the bits sampled
  // before an edge have the level the line had before it.
  auto bits_from = [](unsigned first, unsigned end) { return (1u << end) - (1u << first); };
  std::uint32_t bits = 0;
  unsigned bit = 0;    // the first bit not sampled before the edges seen so far
  bool level = false;  // the start bit's falling edge began the frame
  for (const auto& [at, to] : rx_edges_) {
    const unsigned first = bit;
    while (bit <= stop_bit_ && sample_offsets_[bit] < at - rx_start_) ++bit;
    if (level) bits |= bits_from(first, bit);
    level = to;
  }
  if (level) bits |= bits_from(bit, stop_bit_ + 1);
  const bool stop_level = (bits >> stop_bit_) & 1;
  receiving_ = false;
  rx_edges_.clear();
  const std::uint32_t data = (bits >> 1) & ((1u << format_.data_bits) - 1);
  if (!stop_level) ++framing_errors_;
  if (format_.parity != 'N' &&
      ((bits >> (1 + format_.data_bits)) & 1) != parity_bit(format_.parity, data)) {
    ++parity_errors_;
  }
  const auto byte = static_cast<std::uint8_t>(data);
  if (keep_received_) received_.push_back(static_cast<char>(byte));
  const Tick now = scheduler_.now();
  // Those there when the byte arrived hear it, unless one of them removes another first.
  telling_ = true;
  for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) {
    if (!listeners_[i].removed) listeners_[i].fn(byte, now);
  }
  telling_ = false;
  if (std::exchange(listener_removed_, false)) {
    std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
  }
  // A line still low after a bad stop bit starts no frame until it has been high again.
}

// ---- Sending on P0.1 -------------------------------------------------------------------------

void SerialTerminal::send(std::uint8_t byte) {
  tx_queue_.push_back({byte, 0});
  if (!sending_) start_next_frame();
}

void SerialTerminal::send_break(Tick length) {
  if (length == 0) return;
  tx_queue_.push_back({0, length});
  if (!sending_) start_next_frame();
}

void SerialTerminal::when_sent(std::function<void()> fn) {
  if (!sending_) {
    fn();
    return;
  }
  sent_listeners_.push_back(std::move(fn));
}

void SerialTerminal::send(std::string_view text) {
  for (char c : text) send(static_cast<std::uint8_t>(c));
}

void SerialTerminal::start_next_frame() {
  if (tx_queue_.empty()) {
    sending_ = false;
    for (auto& fn : std::exchange(sent_listeners_, {})) fn();
    return;
  }
  sending_ = true;
  const TxItem item = tx_queue_.front();
  tx_queue_.pop_front();
  if (item.break_length != 0) {
    pins_.drive_external(kChipRx, false);
    // One bit time of idle line after the break, so the receiver sees it end before a start bit.
    break_event_ = scheduler_.schedule_in(item.break_length, [this] {
      pins_.drive_external(kChipRx, true);
      break_event_ = scheduler_.schedule_in(half_bits(2), [this] { start_next_frame(); });
    });
    return;
  }
  const std::uint32_t data = item.byte & ((1u << format_.data_bits) - 1);
  std::uint32_t frame = data << 1;  // start bit 0, then the data LSB first
  unsigned n = 1 + format_.data_bits;
  if (format_.parity != 'N') {
    if (parity_bit(format_.parity, data)) frame |= 1u << n;
    ++n;
  }
  for (unsigned i = 0; i < format_.stop_bits; ++i) frame |= 1u << n++;
  tx_frame_ = frame;
  tx_bit_ = 0;
  tx_start_ = scheduler_.now();
  emit_bit();
}

void SerialTerminal::emit_bit() {
  if (tx_bit_ == frame_bits()) {
    start_next_frame();
    return;
  }
  pins_.drive_external(kChipRx, (tx_frame_ >> tx_bit_) & 1);
  ++tx_bit_;
  bit_timer_.schedule_at(tx_start_ + half_bits(2 * tx_bit_));
}

}  // namespace velmor
