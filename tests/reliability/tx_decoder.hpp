// A receiver of its own on the chip's TX pin: 8 data bits, no parity, 1 stop bit, decoded from
// the pin's level changes alone, so that what it reads owes nothing to the UART model's or the
// serial terminal's bookkeeping. Frames and lines are handed on as the line carried them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/pins.hpp"
#include "core/time.hpp"

namespace velmor::reliability {

class TxDecoder {
 public:
  // A whole line, up to and with its line feed.
  using LineListener = std::function<void(std::string_view line)>;

  TxDecoder(Pins& pins, PinId pin, unsigned baud);
  ~TxDecoder();
  TxDecoder(const TxDecoder&) = delete;
  TxDecoder& operator=(const TxDecoder&) = delete;

  void on_line(LineListener fn) { on_line_ = std::move(fn); }

  // Decodes the frame that has ended by `now` but whose end no edge has shown yet.
  void flush(Tick now);
  // The chip was reset: the frame on the line is dropped and the text since the last line
  // feed is handed back as the line the reset cut.
  std::string cut();

  // A line has begun on the pin and not yet ended with its line feed.
  bool mid_line() const { return in_frame_ || !text_.empty(); }

  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t framing_errors() const { return framing_errors_; }
  std::uint64_t lines() const { return lines_; }

 private:
  struct Edge {
    double at;  // ticks
    bool level;
  };
  void on_edge(bool level, double at);
  void finish_frame();
  bool level_at(double at) const;

  Pins& pins_;
  PinId pin_;
  double bit_ = 0;  // ticks
  int watch_ = 0;
  LineListener on_line_;

  bool in_frame_ = false;
  bool wait_high_ = false;  // after a frame with a low stop bit
  double frame_start_ = 0;
  std::vector<Edge> edges_;  // within the frame, after its falling start edge
  std::string text_;         // since the last line feed

  std::uint64_t bytes_ = 0;
  std::uint64_t framing_errors_ = 0;
  std::uint64_t lines_ = 0;
};

}  // namespace velmor::reliability
