/*
 * Parses incoming bytes one at a time with a state machine whose state, partial data and running
 * sum live in members, so a packet may be split over several receive() calls. A completed packet
 * is checked, acknowledged or refused, and handed back as an event. Acknowledgements and replies
 * go into one output buffer in the order they arise, which the caller must collect with
 * take_output() and transmit.
 */
#include "gdb/packet_channel.hpp"

#include <fmt/format.h>

namespace velmor::gdb {

namespace {

constexpr char kEscape = '}';
constexpr char kInterrupt = 0x03;
// Repeating a packet the peer keeps refusing gets nowhere; stop after a few tries.
constexpr int kMaxRetransmissions = 8;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The eight-bit sum wraps modulo 256: "OK" gives 0x4F + 0x4B = 0x9A.
std::uint8_t checksum(std::string_view data) {
  std::uint8_t sum = 0;
  for (char c : data) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
  return sum;
}

}  // namespace

PacketChannel::PacketChannel(std::size_t max_data) : max_data_(max_data) {}

std::vector<ChannelEvent> PacketChannel::receive(std::string_view bytes) {
  std::vector<ChannelEvent> events;
  for (char c : bytes) {
    switch (state_) {
      case State::Idle:
        if (c == '$') {
          state_ = State::Data;
          data_.clear();
          too_long_ = false;
          sum_ = 0;
        } else if (c == kInterrupt) {
          events.push_back({ChannelEvent::Kind::Interrupt, {}});
        } else if (c == '-' && acks_ && !last_packet_.empty() &&
                   retransmissions_ < kMaxRetransmissions) {
          ++retransmissions_;
          output_ += last_packet_;
        }
        // '+' and stray bytes between packets need nothing.
        break;
      case State::Data:
      case State::Escape:
        if (c == '$') {  // a new start inside a packet: the old one was cut off
          data_.clear();
          too_long_ = false;
          sum_ = 0;
          state_ = State::Data;
          break;
        }
        // In the Escape state a '#' is taken as an escaped byte, not as the end of the data.
        if (c == '#' && state_ == State::Data) {
          state_ = State::Checksum1;
          break;
        }
        // The sum covers the bytes as they came, before unescaping: '}' then 0x03 adds both values
        // but stores a single '#'.
        sum_ = static_cast<std::uint8_t>(sum_ + static_cast<std::uint8_t>(c));
        if (state_ == State::Data && c == kEscape) {
          state_ = State::Escape;
          break;
        }
        // The limit counts decoded bytes. Excess bytes are dropped but still summed and parsed, so
        // the packet's end is found and its checksum can match.
        if (data_.size() < max_data_) {
          data_.push_back(state_ == State::Escape ? static_cast<char>(c ^ 0x20) : c);
        } else {
          too_long_ = true;
        }
        state_ = State::Data;
        break;
      case State::Checksum1:
        received_sum_ = hex_value(c) << 4;
        // -1 marks a bad digit. It can never equal the eight-bit sum, so finish_packet() sees the
        // packet as corrupt.
        if (hex_value(c) < 0) received_sum_ = -1;
        state_ = State::Checksum2;
        break;
      case State::Checksum2:
        if (received_sum_ >= 0 && hex_value(c) >= 0)
          received_sum_ |= hex_value(c);
        else
          received_sum_ = -1;
        finish_packet(events);
        state_ = State::Idle;
        break;
    }
  }
  return events;
}

void PacketChannel::finish_packet(std::vector<ChannelEvent>& events) {
  const bool intact = received_sum_ == sum_;
  if (!acks_) {
    // Without acks a corrupt packet cannot be asked for again; drop it.
    if (!intact) return;
  } else if (!intact) {
    output_ += '-';
    return;
  } else {
    output_ += '+';
  }
  if (too_long_) {
    // The '+' is already queued, so the peer takes this as the answer and does not repeat the
    // oversized packet.
    send("E01");
    return;
  }
  events.push_back({ChannelEvent::Kind::Packet, std::move(data_)});
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  data_.clear();
}

void PacketChannel::send(std::string_view data) {
  // Kept whole so that a '-' can repeat it. Empty data gives "$#00", the protocol's answer to an
  // unsupported request.
  last_packet_ = fmt::format("${}#{:02x}", data, checksum(data));
  retransmissions_ = 0;
  output_ += last_packet_;
}

std::string PacketChannel::take_output() {
  std::string out;
  out.swap(output_);
  return out;
}

std::string escape_binary(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    // A raw '*' would be read as run-length encoding; it goes out as '}' then 0x0A.
    if (c == '#' || c == '$' || c == kEscape || c == '*') {
      out.push_back(kEscape);
      out.push_back(static_cast<char>(c ^ 0x20));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace velmor::gdb
