#include "core/semihosting.hpp"

#include <fmt/format.h>

#include <array>
#include <vector>

namespace velmor {

namespace {

enum Operation : std::uint32_t {
  kOpen = 0x01,
  kClose = 0x02,
  kWriteC = 0x03,
  kWrite0 = 0x04,
  kWrite = 0x05,
  kRead = 0x06,
  kClock = 0x10,
  kTime = 0x11,
  kErrno = 0x13,
  kExit = 0x18,
  kExitExtended = 0x20,
};

// The reason SYS_EXIT gives for a program that ended normally.
constexpr std::uint32_t kApplicationExit = 0x20026;
constexpr std::uint32_t kEbadf = 9, kEnoent = 2;
// Handles of the console: stdin, stdout and stderr.
constexpr std::uint32_t kStdin = 0, kStdout = 1, kStderr = 2;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::size_t kLongestText = 64 * 1024;

std::string_view operation_name(std::uint32_t op) {
  switch (op) {
    case 0x07:
      return "SYS_READC";
    case 0x08:
      return "SYS_ISERROR";
    case 0x09:
      return "SYS_ISTTY";
    case 0x0A:
      return "SYS_SEEK";
    case 0x0C:
      return "SYS_FLEN";
    case 0x0D:
      return "SYS_TMPNAM";
    case 0x0E:
      return "SYS_REMOVE";
    case 0x0F:
      return "SYS_RENAME";
    case 0x12:
      return "SYS_SYSTEM";
    case 0x15:
      return "SYS_GET_CMDLINE";
    case 0x16:
      return "SYS_HEAPINFO";
    case 0x30:
      return "SYS_ELAPSED";
    case 0x31:
      return "SYS_TICKFREQ";
    default:
      return "an unknown call";
  }
}

bool read_words(const SemihostingMemory& memory, std::uint32_t address, std::uint32_t* words,
                std::size_t count) {
  return memory.read(address, words, count * 4);
}

}  // namespace

std::optional<int> Semihosting::stream_of(std::uint32_t handle) const {
  if (handle == kStdout || handle == kStderr) return static_cast<int>(handle);
  return std::nullopt;
}

Semihosting::Outcome Semihosting::call(std::uint32_t operation, std::uint32_t argument,
                                       const SemihostingMemory& memory, Tick now) {
  switch (operation) {
    case kWriteC: {
      char c = 0;
      if (memory.read(argument, &c, 1)) console_.write(1, {&c, 1});
      return {};
    }
    case kWrite0: {
      std::string text;
      char c = 0;
      while (text.size() < kLongestText && memory.read(argument + text.size(), &c, 1) && c != 0) {
        text.push_back(c);
      }
      console_.write(1, text);
      return {};
    }
    case kWrite:
      return write(argument, memory);
    case kRead:
      return read(argument, memory);
    case kOpen:
      return open(argument, memory);
    case kClose: {
      std::uint32_t handle = 0;
      if (!read_words(memory, argument, &handle, 1) || handle > kStderr) {
        errno_ = kEbadf;
        return {kFailed, std::nullopt};
      }
      return {0, std::nullopt};  // the console stays open
    }
    case kClock:
      return {static_cast<std::uint32_t>(now / (kOscillatorHz / 100)), std::nullopt};
    case kTime:
      return {static_cast<std::uint32_t>(now / kOscillatorHz), std::nullopt};
    case kErrno:
      return {errno_, std::nullopt};
    case kExit:
      return {0, ProgramExit{argument == kApplicationExit ? 0 : 1, ""}};
    case kExitExtended: {
      std::uint32_t block[2] = {};
      if (!read_words(memory, argument, block, 2)) {
        return {0, ProgramExit{3, fmt::format("semihosting: SYS_EXIT_EXTENDED block at 0x{:08x} "
                                              "cannot be read",
                                              argument)}};
      }
      return {0, ProgramExit{block[0] == kApplicationExit ? static_cast<int>(block[1]) : 1, ""}};
    }
    default:
      return {0, ProgramExit{3, fmt::format("semihosting: unsupported call {} (0x{:02x})",
                                            operation_name(operation), operation)}};
  }
}

Semihosting::Outcome Semihosting::write(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // handle, data, length
  if (!read_words(memory, argument, block, 3)) return {kFailed, std::nullopt};
  auto stream = stream_of(block[0]);
  if (!stream) {
    errno_ = kEbadf;
    return {block[2], std::nullopt};
  }
  std::vector<char> text(std::min<std::size_t>(block[2], kLongestText));
  if (!memory.read(block[1], text.data(), text.size())) return {block[2], std::nullopt};
  console_.write(*stream, {text.data(), text.size()});
  return {block[2] - static_cast<std::uint32_t>(text.size()), std::nullopt};
}

Semihosting::Outcome Semihosting::read(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // handle, buffer, length
  if (!read_words(memory, argument, block, 3)) return {kFailed, std::nullopt};
  if (block[0] != kStdin) {
    errno_ = kEbadf;
    return {kFailed, std::nullopt};
  }
  std::string typed = console_.read ? console_.read(block[2]) : std::string();
  if (typed.size() > block[2]) typed.resize(block[2]);
  if (!memory.write(block[1], typed.data(), typed.size())) return {kFailed, std::nullopt};
  return {block[2] - static_cast<std::uint32_t>(typed.size()), std::nullopt};
}

// Only the console opens: mode 0-3 is stdin, 4-7 stdout, 8-11 stderr.
Semihosting::Outcome Semihosting::open(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // name, mode, name length
  if (!read_words(memory, argument, block, 3)) return {kFailed, std::nullopt};
  std::array<char, 3> name{};
  bool console = block[2] == 3 && memory.read(block[0], name.data(), 3) &&
                 std::string_view(name.data(), 3) == ":tt" && block[1] < 12;
  if (!console) {
    errno_ = kEnoent;
    return {kFailed, std::nullopt};
  }
  return {block[1] < 4 ? kStdin : block[1] < 8 ? kStdout : kStderr, std::nullopt};
}

}  // namespace velmor
