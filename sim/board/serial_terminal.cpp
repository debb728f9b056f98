#include "board/serial_terminal.hpp"

#include <bit>
#include <stdexcept>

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
  pins_.drive_external(kChipRx, true);  // an idle line is high
  watch_handle_ =
      pins_.watch([this](PinId pin, bool level, Tick when) { on_pin(pin, level, when); });
}

SerialTerminal::~SerialTerminal() {
  pins_.unwatch(watch_handle_);
  scheduler_.cancel(sample_event_);
  scheduler_.cancel(send_event_);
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
}

void SerialTerminal::set_baud(unsigned baud) {
  SerialFormat f = format_;
  f.baud = baud;
  set_format(f);
}

int SerialTerminal::on_byte(ByteListener fn) {
  int handle = next_listener_++;
  listeners_.emplace_back(handle, std::move(fn));
  return handle;
}

void SerialTerminal::remove_listener(int handle) {
  std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
}

Tick SerialTerminal::half_bits(unsigned half) const {
  return Tick{half} * kOscillatorHz / (2u * format_.baud);
}

unsigned SerialTerminal::frame_bits() const {
  return 1 + format_.data_bits + (format_.parity != 'N' ? 1 : 0) + format_.stop_bits;
}

// ---- Receiving from P0.2 ---------------------------------------------------------------------

void SerialTerminal::on_pin(PinId pin, bool level, Tick when) {
  if (pin != kChipTx || level || receiving_) return;
  receiving_ = true;
  rx_start_ = when;
  rx_bit_ = 0;
  rx_bits_ = 0;
  sample_event_ = scheduler_.schedule_at(rx_start_ + half_bits(1), [this] { sample(); });
}

void SerialTerminal::sample() {
  const bool level = pins_.level(kChipTx);
  if (rx_bit_ == 0 && level) {  // a glitch, not a start bit
    receiving_ = false;
    return;
  }
  if (level) rx_bits_ |= 1u << rx_bit_;
  const unsigned stop = 1 + format_.data_bits + (format_.parity != 'N' ? 1 : 0);
  if (rx_bit_ < stop) {
    ++rx_bit_;
    sample_event_ =
        scheduler_.schedule_at(rx_start_ + half_bits(2 * rx_bit_ + 1), [this] { sample(); });
    return;
  }
  receiving_ = false;
  const std::uint32_t data = (rx_bits_ >> 1) & ((1u << format_.data_bits) - 1);
  if (!level) ++framing_errors_;
  if (format_.parity != 'N' &&
      ((rx_bits_ >> (1 + format_.data_bits)) & 1) != parity_bit(format_.parity, data)) {
    ++parity_errors_;
  }
  const auto byte = static_cast<std::uint8_t>(data);
  received_.push_back(static_cast<char>(byte));
  const Tick now = scheduler_.now();
  for (auto [handle, fn] : std::vector(listeners_)) fn(byte, now);  // a copy: fn may add one
  // A line still low after a bad stop bit starts no frame until it has been high again.
}

// ---- Sending on P0.1 -------------------------------------------------------------------------

void SerialTerminal::send(std::uint8_t byte) {
  tx_queue_.push_back(byte);
  if (!sending_) start_next_frame();
}

void SerialTerminal::send(std::string_view text) {
  for (char c : text) send(static_cast<std::uint8_t>(c));
}

void SerialTerminal::start_next_frame() {
  if (tx_queue_.empty()) {
    sending_ = false;
    return;
  }
  sending_ = true;
  const std::uint32_t data = tx_queue_.front() & ((1u << format_.data_bits) - 1);
  tx_queue_.pop_front();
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
  send_event_ = scheduler_.schedule_at(tx_start_ + half_bits(2 * tx_bit_), [this] { emit_bit(); });
}

}  // namespace velmor
