// Semihosting: the calls a program makes through `bkpt 0xab` (r0 the operation, r1 its
// argument, the result in r0), served as QEMU's -semihosting serves them, so that test firmware
// can print and report its result. The console is the only file: ":tt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace velmor {

// The halfword of `bkpt 0xab`.
inline constexpr std::uint16_t kSemihostingBkpt = 0xBEAB;

// Where the calls reach out of the program.
struct SemihostingConsole {
  // Text the program writes: stream 1 is stdout, 2 is stderr.
  std::function<void(int stream, std::string_view text)> write;
  // Up to `size` bytes typed on the console; fewer (or none) at its end.
  std::function<std::string(std::size_t size)> read;
};

// How a call ended the program: its exit status, or the call that could not be served.
struct ProgramExit {
  int status = 0;
  std::string error;  // empty for an exit the program asked for
};

// The program's memory, as the calls read and write it.
struct SemihostingMemory {
  std::function<bool(std::uint32_t address, void* out, std::size_t size)> read;
  std::function<bool(std::uint32_t address, const void* data, std::size_t size)> write;
};

class Semihosting {
 public:
  explicit Semihosting(SemihostingConsole console) : console_(std::move(console)) {}

  // One call at simulated time `now`. The value for r0, or how the program ended.
  struct Outcome {
    std::uint32_t r0 = 0;
    std::optional<ProgramExit> exit;
  };
  Outcome call(std::uint32_t operation, std::uint32_t argument, const SemihostingMemory& memory,
               Tick now);

  void reset() { errno_ = 0; }

 private:
  Outcome write(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome read(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome open(std::uint32_t argument, const SemihostingMemory& memory);
  std::optional<int> stream_of(std::uint32_t handle) const;

  SemihostingConsole console_;
  std::uint32_t errno_ = 0;
};

}  // namespace velmor
