#include "reliability/tx_decoder.hpp"

namespace velmor::reliability {
namespace {

constexpr int kDataBits = 8;
constexpr int kStopBit = 1 + kDataBits;  // bit index after the start bit and the data

double ticks(PinTime t) {
  return static_cast<double>(t.tick) + static_cast<double>(t.ps) / kPicosecondsPerTick;
}

}  // namespace

TxDecoder::TxDecoder(Pins& pins, PinId pin, unsigned baud)
    : pins_(pins), pin_(pin), bit_(static_cast<double>(kOscillatorHz) / baud) {
  watch_ = pins_.watch([this](PinId p, bool level, PinTime when) {
    if (p == pin_) on_edge(level, ticks(when));
  });
}

TxDecoder::~TxDecoder() {
  pins_.unwatch(watch_);
}

// The middle of the stop bit ends a frame: a receiver looks for the next start edge from then.
void TxDecoder::flush(Tick now) {
  if (in_frame_ && frame_start_ + (kStopBit + 0.5) * bit_ <= static_cast<double>(now)) {
    finish_frame();
  }
}

void TxDecoder::on_edge(bool level, double at) {
  if (in_frame_ && frame_start_ + (kStopBit + 0.5) * bit_ <= at) finish_frame();
  if (in_frame_) {
    edges_.push_back({at, level});
  } else if (wait_high_) {
    wait_high_ = !level;
  } else if (!level) {
    in_frame_ = true;
    frame_start_ = at;
    edges_.clear();
  }
}

bool TxDecoder::level_at(double at) const {
  bool level = false;  // the start bit
  for (const Edge& e : edges_) {
    if (e.at > at) break;
    level = e.level;
  }
  return level;
}

void TxDecoder::finish_frame() {
  in_frame_ = false;
  const auto sample = [&](int bit) { return level_at(frame_start_ + (bit + 0.5) * bit_); };
  if (sample(0)) return;  // a glitch shorter than half a bit, not a start bit
  unsigned byte = 0;
  for (int b = 0; b < kDataBits; ++b) {
    if (sample(1 + b)) byte |= 1u << b;
  }
  if (!sample(kStopBit)) {
    ++framing_errors_;
    wait_high_ = !(edges_.empty() ? false : edges_.back().level);
  }
  ++bytes_;
  text_.push_back(static_cast<char>(byte));
  if (byte == '\n') {
    ++lines_;
    const std::string line = std::move(text_);
    text_.clear();
    if (on_line_) on_line_(line);
  }
}

std::string TxDecoder::cut() {
  flush(pins_.now());  // a frame whose stop bit was sampled before the reset counts
  in_frame_ = false;
  wait_high_ = !pins_.level(pin_);
  std::string line = std::move(text_);
  text_.clear();
  return line;
}

}  // namespace velmor::reliability
