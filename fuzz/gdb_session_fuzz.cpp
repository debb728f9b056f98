// The GDB remote protocol on arbitrary byte streams: the packet layer frames them, and the
// session answers each packet on the shipped firmware, as the server does between its looks
// at the socket. The first byte sets how the stream is cut into reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.hpp"
#include "gdb/machine_target.hpp"
#include "gdb/packet_channel.hpp"
#include "gdb/session.hpp"
#include "memory_file.hpp"

namespace {

// A resumed target runs this long before the next packet is looked at.
constexpr velmor::Tick kSlice = 2000;

// The debugger's view of the board, noting whether an input wrote memory, so that the next one
// finds the shipped image and cleared SRAM again without reloading them every time.
class NotingTarget : public velmor::gdb::MachineTarget {
 public:
  using MachineTarget::MachineTarget;
  bool write_memory(std::uint32_t address, const void* data, std::size_t size) override {
    wrote = true;
    return MachineTarget::write_memory(address, data, size);
  }
  static inline bool wrote = true;
};

velmor::Board& fresh_board() {
  static velmor::Board board;
  // A copy of the image, so that a rebuild of the firmware meanwhile cannot cut it short.
  static const velmor::fuzz::MemoryFile image(VELMOR_FIRMWARE_IMAGE);
  if (NotingTarget::wrote) {
    board.load_firmware(image.path());  // clears SRAM too
    NotingTarget::wrote = false;
  }
  board.reset(velmor::ResetCause::PowerOn);
  return board;
}

void answer(velmor::gdb::PacketChannel& channel, const std::vector<std::string>& packets) {
  for (const auto& p : packets) channel.send(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor::gdb;
  if (size == 0) return 0;
  velmor::Board& board = fresh_board();
  NotingTarget target(board.machine(), [&board] { board.reset(velmor::ResetCause::PowerOn); });
  PacketChannel channel;
  Session session(target);
  const std::size_t chunk = data[0] % 64 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!stream.empty() && session.end() == Session::End::None) {
    const std::string_view bytes = stream.substr(0, chunk);
    stream.remove_prefix(bytes.size());
    for (const ChannelEvent& event : channel.receive(bytes)) {
      if (event.kind == ChannelEvent::Kind::Interrupt) {
        answer(channel, session.interrupt());
        continue;
      }
      answer(channel, session.handle(event.data));
      if (session.take_no_ack_request()) channel.disable_acks();
      if (session.end() != Session::End::None) break;
      if (session.running()) answer(channel, session.run_slice(kSlice));
    }
    channel.take_output();
  }
  if (session.running()) session.interrupt();
  session.release();
  return 0;
}
