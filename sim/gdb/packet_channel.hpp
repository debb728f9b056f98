// Framing of the GDB remote serial protocol, with no socket: bytes in, packets out, and the
// bytes to send back. Packets are `$data#cs` (cs: two hex digits, the sum of the data bytes
// modulo 256), acknowledged by '+' or refused by '-'; a lone 0x03 byte interrupts the target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::gdb {

// Largest packet data we accept or send, in bytes (the PacketSize we announce to GDB).
inline constexpr std::size_t kMaxPacketData = 0x4000;

struct ChannelEvent {
  enum class Kind { Packet, Interrupt };
  Kind kind;
  std::string data;  // a packet's data, escapes ('}' then byte ^ 0x20) already undone
};

class PacketChannel {
 public:
  explicit PacketChannel(std::size_t max_data = kMaxPacketData);

  // Consumes received bytes in any split. A good packet is acknowledged with '+', one with a
  // wrong checksum refused with '-' (the sender repeats it); one longer than max_data is
  // acknowledged and answered "E01". A '-' from the peer repeats our last packet.
  std::vector<ChannelEvent> receive(std::string_view bytes);

  // Queues one packet of `data` (sent as it stands: binary data must be escaped first).
  void send(std::string_view data);
  // The bytes queued for the peer since the last call.
  std::string take_output();

  // QStartNoAckMode: from now on no '+' or '-' either way.
  void disable_acks() { acks_ = false; }
  bool acks() const { return acks_; }

 private:
  enum class State { Idle, Data, Escape, Checksum1, Checksum2 };
  void finish_packet(std::vector<ChannelEvent>& events);

  std::size_t max_data_;
  bool acks_ = true;
  State state_ = State::Idle;
  std::string data_;
  bool too_long_ = false;
  std::uint8_t sum_ = 0;
  int received_sum_ = 0;
  std::string output_;
  std::string last_packet_;
  int retransmissions_ = 0;
};

// Escapes the bytes that may not appear raw in a binary reply: '#', '$', '}' and '*'.
std::string escape_binary(std::string_view data);

}  // namespace velmor::gdb
