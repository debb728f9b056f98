// Semihosting: the calls a program makes through `bkpt 0xab` (r0 the operation, r1 its
// argument, the result in r0), served as Arm's semihosting interface defines them and as
// QEMU's -semihosting serves them, so that test firmware built on newlib's rdimon or picolibc's
// semihost library runs here as there.
//
// The machine calls `call` on a `bkpt 0xab` and applies the outcome; everything the calls need
// from the image and the host comes in the SemihostingSettings they are set up with.
//
// Served: the console and files (SYS_OPEN, SYS_CLOSE, SYS_WRITEC, SYS_WRITE0, SYS_WRITE,
// SYS_READ, SYS_READC, SYS_ISERROR, SYS_ISTTY, SYS_SEEK, SYS_FLEN; see semihosting_files.hpp),
// time (SYS_CLOCK, SYS_TIME, SYS_ELAPSED, SYS_TICKFREQ), SYS_ERRNO, SYS_GET_CMDLINE,
// SYS_HEAPINFO (semihosting_heap.hpp), SYS_EXIT and SYS_EXIT_EXTENDED. Any other call ends the
// program with one line naming it.
//
// Time is simulated and counts from the chip's last reset: SYS_CLOCK in centiseconds, SYS_TIME in
// seconds after the settings' epoch (0, 1970, unless set), SYS_ELAPSED in ticks of the 16 MHz
// oscillator, which SYS_TICKFREQ gives. A call takes no simulated time, however long the console
// makes it wait.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/semihosting_files.hpp"
#include "core/semihosting_heap.hpp"
#include "core/semihosting_root.hpp"
#include "core/time.hpp"

namespace velmor {

// The halfword of `bkpt 0xab`.
inline constexpr std::uint16_t kSemihostingBkpt = 0xBEAB;

// Where the calls reach out of the program.
struct SemihostingConsole {
  // Text the program writes: stream 1 is stdout, 2 is stderr.
  std::function<void(int stream, std::string_view text)> write;
  // What the program reads from its console (SYS_READ of stdin, SYS_READC), up to `size`
  // bytes: at least one, as a terminal gives a line, or none at the end of the input. May
  // block; nothing (no function) reads as an empty input.
  std::function<std::string(std::size_t size)> read;
};

// Everything the calls need, given when semihosting is set up.
struct SemihostingSettings {
  SemihostingConsole console;
  // SYS_GET_CMDLINE: the image's name, then the words of its arguments.
  std::string command_line;
  // SYS_HEAPINFO: from the image's symbols (heap_info in semihosting_heap.hpp).
  HeapInfo heap;
  // Host files open under this directory only; without one, none open.
  std::shared_ptr<const SemihostingRoot> root;
  // SYS_TIME at reset: seconds since 1970.
  std::uint32_t epoch = 0;
  // Told of a call the user may want to know about (core/semihosting_notice.hpp).
  SemihostingNotify notify;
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
  explicit Semihosting(SemihostingSettings settings);

  // One call at simulated time `now`. The value for r0, or how the program ended.
  struct Outcome {
    std::uint32_t r0 = 0;
    std::optional<ProgramExit> exit;
  };
  Outcome call(std::uint32_t operation, std::uint32_t argument, const SemihostingMemory& memory,
               Tick now);

  // The chip reset at `now`: the program starts anew, its clocks at 0, its files closed.
  void reset(Tick now);

 private:
  Outcome open(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome write(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome read(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome read_char();
  Outcome on_handle(std::uint32_t operation, std::uint32_t argument,
                    const SemihostingMemory& memory);
  Outcome command_line(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome heap_info(std::uint32_t argument, const SemihostingMemory& memory);
  Outcome elapsed(std::uint32_t argument, const SemihostingMemory& memory, Tick now);
  Outcome exit_extended(std::uint32_t argument, const SemihostingMemory& memory);
  // r0 for an answer: its value, or -1 with the errno kept for SYS_ERRNO.
  Outcome answer(SemihostingFiles::Answer a);
  Outcome failed(std::uint32_t error);
  std::string console_read(std::size_t size);

  SemihostingSettings settings_;
  SemihostingFiles files_;
  std::uint32_t errno_ = 0;
  Tick reset_at_ = 0;
  bool told_read_past_end_ = false;
};

}  // namespace velmor
