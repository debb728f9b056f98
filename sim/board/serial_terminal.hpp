// The far end of the UART lines: a terminal on P0.2 (the chip's TX) and P0.1 (the chip's RX),
// set to 9600 baud, 8 data bits, no parity, 1 stop bit unless told otherwise.
//
// Receiving works like a UART: a falling edge on the idle line starts a frame, every bit is
// sampled in its middle at the terminal's own rate, and a low stop bit is a framing error (the
// byte is still delivered, as terminals do). Sending drives frames onto P0.1; the line idles
// high from construction on.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/pins.hpp"
#include "core/scheduler.hpp"
#include "core/time.hpp"

namespace velmor {

struct SerialFormat {
  unsigned baud = 9600;
  unsigned data_bits = 8;  // 5 to 8
  char parity = 'N';       // 'N', 'E' or 'O'
  unsigned stop_bits = 1;  // 1 or 2
};

class SerialTerminal {
 public:
  static constexpr PinId kChipTx{0, 2};
  static constexpr PinId kChipRx{0, 1};

  using ByteListener = std::function<void(std::uint8_t byte, Tick when)>;

  SerialTerminal(Pins& pins, Scheduler& scheduler);
  ~SerialTerminal();
  SerialTerminal(const SerialTerminal&) = delete;
  SerialTerminal& operator=(const SerialTerminal&) = delete;

  // Throws std::invalid_argument for a rate of 0 or a format outside the ranges above.
  void set_format(const SerialFormat& format);
  void set_baud(unsigned baud);
  const SerialFormat& format() const { return format_; }

  // Called with every byte decoded from P0.2, at the tick its stop bit was sampled.
  int on_byte(ByteListener fn);
  void remove_listener(int handle);
  // Everything received so far (kept unless told not to, for a long run whose bytes go to
  // listeners only), and the count of frames with a low stop bit or a bad parity.
  const std::string& received() const { return received_; }
  void clear_received() { received_.clear(); }
  void keep_received(bool keep) {
    keep_received_ = keep;
    if (!keep) received_.clear();
  }
  std::uint64_t framing_errors() const { return framing_errors_; }
  std::uint64_t parity_errors() const { return parity_errors_; }

  // Queues bytes to go out on P0.1, one frame after the other at the terminal's rate.
  void send(std::uint8_t byte);
  void send(std::string_view text);
  // Queues a break: P0.1 held low for `length` (longer than a frame, the receiver sees an
  // all-low frame without stop bit), then idle high again.
  void send_break(Tick length);
  bool sending() const { return sending_; }
  // Calls `fn` once everything queued so far has gone out; at once when nothing is queued.
  void when_sent(std::function<void()> fn);

 private:
  // Offset of the boundary of half bit `half` from the start of a frame.
  Tick half_bits(unsigned half) const;
  void set_sampling();
  unsigned frame_bits() const;             // start, data, parity and stop bits
  void on_rx_edge(bool level, Tick when);  // a change of P0.2
  void start_frame(Tick start);
  unsigned stop_index() const;  // bit number of the (first) stop bit in a frame
  bool level_at(Tick when) const;
  void decode_frame();
  void start_next_frame();
  void emit_bit();

  Pins& pins_;
  Scheduler& scheduler_;
  SerialFormat format_;
  int watch_handle_ = 0;

  // Receiver.
  bool receiving_ = false;
  Tick rx_start_ = 0;
  std::vector<std::pair<Tick, bool>> rx_edges_;  // level changes since the start bit's edge
  // Where each bit of a frame is sampled, from its start: the middles of the start bit to the
  // (first) stop bit, worked out once for the format.
  static constexpr unsigned kMaxFrameBits = 12;
  std::array<Tick, kMaxFrameBits> sample_offsets_{};
  unsigned stop_bit_ = 0;  // stop_index() of the format
  Scheduler::Timer sample_timer_{scheduler_, [this] { decode_frame(); }};
  std::string received_;
  bool keep_received_ = true;
  std::uint64_t framing_errors_ = 0;
  std::uint64_t parity_errors_ = 0;
  struct Listener {
    int handle;
    ByteListener fn;
    bool removed = false;  // erased once no byte is being told
  };
  // A deque: a listener added while a byte is told leaves the others in place.
  std::deque<Listener> listeners_;
  bool telling_ = false;
  bool listener_removed_ = false;  // while telling: one to erase when it is over
  int next_listener_ = 1;

  // Transmitter: bytes, and breaks (a non-zero length).
  struct TxItem {
    std::uint8_t byte = 0;
    Tick break_length = 0;
  };
  std::deque<TxItem> tx_queue_;
  std::vector<std::function<void()>> sent_listeners_;
  bool sending_ = false;
  std::uint32_t tx_frame_ = 0;  // bit 0 first on the line
  unsigned tx_bit_ = 0;
  Tick tx_start_ = 0;
  Scheduler::Timer bit_timer_{scheduler_, [this] { emit_bit(); }};
  Scheduler::EventId break_event_ = 0;  // the end of a break, then the idle bit after it
};

}  // namespace velmor
