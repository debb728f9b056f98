/*
 * Carries out semihosting calls, by which a guest program uses the host's console, files and clock
 * and ends its run. call() dispatches on the operation; for many operations the argument is the
 * address of a parameter block, which the handler copies out of guest memory before acting. An
 * Outcome holds the value returned to the guest and, when the program is to stop, a ProgramExit.
 * Failures leave their code in errno_ for a later SYS_ERRNO, and times are counted from the tick
 * given to reset().
 */
#include "core/semihosting.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/semihosting_operations.hpp"

namespace velmor {

namespace {

using namespace semihosting_op;
using Answer = SemihostingFiles::Answer;

// The reasons SYS_EXIT and SYS_EXIT_EXTENDED give: a program that ended normally, and one
// that newlib's abort() ended.
constexpr std::uint32_t kApplicationExit = 0x20026;
constexpr std::uint32_t kRunTimeError = 0x20023;
// The status of a program that abort() ended, as a shell shows it: 128 + SIGABRT.
constexpr int kAbortStatus = 134;
// The value -1 as the guest sees it in a 32-bit register.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::uint32_t kTooBig = 7;  // E2BIG
// Longest text one console write takes, and longest block one file call moves.
constexpr std::size_t kLongestText = 64 * 1024;
// The lengths come from the guest, so these limits bound what the host allocates for one transfer.
// A longer request is cut short, and the count returned tells the guest how much is left.
constexpr std::size_t kLongestBlock = 256 * 1024;

// The count is in words, while memory.read() takes bytes.
bool read_words(const SemihostingMemory& memory, std::uint32_t address, std::uint32_t* words,
                std::size_t count) {
  return memory.read(address, words, count * 4);
}

// Stops at the first word that cannot be written; the words before it stay written.
bool write_words(const SemihostingMemory& memory, std::uint32_t address,
                 std::initializer_list<std::uint32_t> words) {
  for (std::uint32_t w : words) {
    if (!memory.write(address, &w, 4)) return false;
    address += 4;
  }
  return true;
}

}  // namespace

Semihosting::Semihosting(SemihostingSettings settings)
    : settings_(std::move(settings)), files_(settings_.root, settings_.notify) {}

// Moves the origin of the guest's clocks to now and closes open files, so handles do not outlive a
// reset. told_read_past_end_ is kept: that notice is given once per object, not once per reset.
void Semihosting::reset(Tick now) {
  errno_ = 0;
  reset_at_ = now;
  files_.close_all();
}

// Success does not clear errno_, so the guest should ask for it just after a call that failed.
Semihosting::Outcome Semihosting::failed(std::uint32_t error) {
  errno_ = error;
  return {kFailed, std::nullopt};
}

Semihosting::Outcome Semihosting::answer(Answer a) {
  if (a.error != 0) return failed(a.error);
  return {a.value, std::nullopt};
}

// An empty result stands for the end of input, for a missing console reader and for a request of 0
// bytes alike.
std::string Semihosting::console_read(std::size_t size) {
  if (size == 0 || !settings_.console.read) return {};
  std::string typed = settings_.console.read(size);
  // Callers subtract this size from the requested length as unsigned numbers, so a longer answer
  // would wrap the count and overrun the guest's buffer.
  if (typed.size() > size) typed.resize(size);
  return typed;
}

Semihosting::Outcome Semihosting::call(std::uint32_t operation, std::uint32_t argument,
                                       const SemihostingMemory& memory, Tick now) {
  const Tick since_reset = now - reset_at_;
  switch (operation) {
    case kWriteC: {
      char c = 0;
      // The argument is the address of the character, not the character. If it cannot be read,
      // nothing is printed.
      if (memory.read(argument, &c, 1)) settings_.console.write(1, {&c, 1});
      return {};
    }
    case kWrite0: {
      std::string text;
      char c = 0;
      // The limit is tested first, so text without a NUL ends after 64 KiB. An unreadable byte
      // also ends the text, and what was gathered before it is still printed.
      while (text.size() < kLongestText && memory.read(argument + text.size(), &c, 1) && c != 0) {
        text.push_back(c);
      }
      settings_.console.write(1, text);
      return {};
    }
    case kOpen:
      return open(argument, memory);
    case kWrite:
      return write(argument, memory);
    case kRead:
      return read(argument, memory);
    case kReadC:
      return read_char();
    case kClose:
    case kIsTty:
    case kSeek:
    case kFlen:
      return on_handle(operation, argument, memory);
    case kIsError: {
      std::uint32_t status = 0;
      if (!read_words(memory, argument, &status, 1)) return failed(guest_error::kFault);
      // The sign bit decides: 0xFFFFFFFF is an error and gives 1, 0x7FFFFFFF gives 0.
      return {static_cast<std::int32_t>(status) < 0 ? 1u : 0u, std::nullopt};
    }
    case kClock:
      // Hundredths of a second, rounded down. At 8 MHz one takes 80,000 ticks, so 200,000 ticks
      // give 2.
      return {static_cast<std::uint32_t>(since_reset / (kOscillatorHz / 100)), std::nullopt};
    case kTime:
      // Whole seconds since reset on top of the configured epoch, so the time follows the ticks
      // and not the host's clock.
      return {settings_.epoch + static_cast<std::uint32_t>(since_reset / kOscillatorHz),
              std::nullopt};
    case kElapsed:
      return elapsed(argument, memory, now);
    case kTickFreq:
      return {static_cast<std::uint32_t>(kOscillatorHz), std::nullopt};
    case kErrno:
      return {errno_, std::nullopt};
    case kGetCmdline:
      return command_line(argument, memory);
    case kHeapInfo:
      return heap_info(argument, memory);
    case kExit: {
      // For SYS_EXIT the argument is the reason itself, not an address. A reason other than the
      // two known ones counts as failure, with status 1.
      const int status = argument == kApplicationExit ? 0
                         : argument == kRunTimeError  ? kAbortStatus
                                                      : 1;
      return {0, ProgramExit{status, ""}};
    }
    case kExitExtended:
      return exit_extended(argument, memory);
    default:
      // An unsupported call stops the program with status 3 and a message, rather than returning
      // an error the guest might overlook.
      return {0, ProgramExit{3, fmt::format("semihosting: unsupported call {} (0x{:02x})",
                                            semihosting_op::name(operation), operation)}};
  }
}

Semihosting::Outcome Semihosting::open(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // name, mode, name length
  if (!read_words(memory, argument, block, 3)) return failed(guest_error::kFault);
  // Checked before the string is allocated, because the length is whatever the guest put there.
  if (block[2] >= 4096) return failed(guest_error::kNameTooLong);
  std::string name(block[2], '\0');
  if (!memory.read(block[0], name.data(), name.size())) return failed(guest_error::kFault);
  return answer(files_.open(name, block[1]));
}

// Returns the number of bytes not written, so 0 means success. Once the block has been read,
// errors return the whole length instead of -1 and leave their cause in errno_.
Semihosting::Outcome Semihosting::write(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // handle, data, length
  if (!read_words(memory, argument, block, 3)) return failed(guest_error::kFault);
  const auto [handle, data, length] = block;
  const auto stream = files_.console_stream(handle);
  // A console handle yields a stream number, and 0 is the input, which cannot be written. Other
  // handles yield nothing and go to files_.
  if (stream && *stream == 0) {
    errno_ = guest_error::kBadHandle;
    return {length, std::nullopt};
  }
  // Writing 100,000 bytes to the console sends 65,536 and returns 34,464.
  const std::size_t size = std::min<std::size_t>(length, stream ? kLongestText : kLongestBlock);
  std::vector<char> text(size);
  if (!memory.read(data, text.data(), text.size())) {
    errno_ = guest_error::kFault;
    return {length, std::nullopt};
  }
  if (stream) {
    settings_.console.write(*stream, {text.data(), text.size()});
    return {length - static_cast<std::uint32_t>(size), std::nullopt};
  }
  const Answer written = files_.write(handle, {text.data(), text.size()});
  if (written.error != 0) errno_ = written.error;
  return {length - written.value, std::nullopt};
}

// Returns the bytes not read: 0 when all came, the whole length at the end of the file; on an
// error the whole length too (nothing moved), with the errno kept, as QEMU does.
Semihosting::Outcome Semihosting::read(std::uint32_t argument, const SemihostingMemory& memory) {
  std::uint32_t block[3] = {};  // handle, buffer, length
  if (!read_words(memory, argument, block, 3)) return failed(guest_error::kFault);
  const auto [handle, buffer, length] = block;
  std::string data;
  if (const auto stream = files_.console_stream(handle)) {
    if (*stream != 0) {
      errno_ = guest_error::kBadHandle;
      return {length, std::nullopt};
    }
    // Asking for 100 bytes when 30 are typed returns 70. With no input the whole length comes
    // back, which the guest takes as the end of the file.
    data = console_read(length);
  } else {
    auto got = files_.read(handle, std::min<std::size_t>(length, kLongestBlock));
    if (const auto* error = std::get_if<std::uint32_t>(&got)) {
      errno_ = *error;
      return {length, std::nullopt};
    }
    data = std::move(std::get<std::string>(got));
  }
  if (!memory.write(buffer, data.data(), data.size())) {
    errno_ = guest_error::kFault;
    return {length, std::nullopt};
  }
  return {length - static_cast<std::uint32_t>(data.size()), std::nullopt};
}

// The next byte typed, or -1 at the end of the input. (picolibc 1.8 takes the result as a byte,
// so its stdin never ends: the first read past the end is told.)
Semihosting::Outcome Semihosting::read_char() {
  const std::string c = console_read(1);
  if (c.empty()) {
    if (!told_read_past_end_ && settings_.notify) {
      settings_.notify(SemihostingNotice::ReadCharPastEnd, "");
    }
    // Set even when there is no notify callback.
    told_read_past_end_ = true;
    return {kFailed, std::nullopt};
  }
  // Going through an unsigned byte keeps a typed 0xFF at 255; sign extension would turn it into
  // kFailed, the mark for the end of input.
  return {static_cast<std::uint8_t>(c[0]), std::nullopt};
}

Semihosting::Outcome Semihosting::on_handle(std::uint32_t operation, std::uint32_t argument,
                                            const SemihostingMemory& memory) {
  std::uint32_t block[2] = {};  // handle, and SYS_SEEK's position
  // The other operations have a block of one word, and reading a second could fail at the end of
  // memory.
  if (!read_words(memory, argument, block, operation == kSeek ? 2 : 1)) {
    return failed(guest_error::kFault);
  }
  switch (operation) {
    case kClose:
      return answer(files_.close(block[0]));
    case kIsTty:
      return answer(files_.is_tty(block[0]));
    case kSeek:
      return answer(files_.seek(block[0], block[1]));
    // Stands for SYS_FLEN: call() sends just four operations here, so a new one needs its own case
    // above.
    default:
      return answer(files_.length(block[0]));
  }
}

// The command line, NUL-terminated, into the buffer; its length into the block's second word.
Semihosting::Outcome Semihosting::command_line(std::uint32_t argument,
                                               const SemihostingMemory& memory) {
  std::uint32_t block[2] = {};  // buffer, its size
  if (!read_words(memory, argument, block, 2)) return failed(guest_error::kFault);
  const std::string& text = settings_.command_line;
  // The NUL must fit as well: 11 characters need a buffer of 12. Nothing is written when the
  // buffer is too small.
  if (text.size() + 1 > block[1]) return failed(kTooBig);
  if (!memory.write(block[0], text.c_str(), text.size() + 1) ||
      !write_words(memory, argument + 4, {static_cast<std::uint32_t>(text.size())})) {
    return failed(guest_error::kFault);
  }
  return {0, std::nullopt};
}

// r1 points to a word that points to the four words to fill.
Semihosting::Outcome Semihosting::heap_info(std::uint32_t argument,
                                            const SemihostingMemory& memory) {
  std::uint32_t block = 0;
  const HeapInfo& h = settings_.heap;
  // The order matters: the first read supplies the address that the second step writes to.
  if (!read_words(memory, argument, &block, 1) ||
      !write_words(memory, block, {h.heap_base, h.heap_limit, h.stack_base, h.stack_limit})) {
    return failed(guest_error::kFault);
  }
  return {0, std::nullopt};
}

// The ticks since reset, as two words (low, high).
Semihosting::Outcome Semihosting::elapsed(std::uint32_t argument, const SemihostingMemory& memory,
                                          Tick now) {
  const std::uint64_t ticks = now - reset_at_;
  // A count of 0x100000002 is stored as 2, then 1.
  if (!write_words(memory, argument,
                   {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)})) {
    return failed(guest_error::kFault);
  }
  return {0, std::nullopt};
}

// { reason, subcode }: the subcode is the status of a normal exit; abort() reports the signal.
Semihosting::Outcome Semihosting::exit_extended(std::uint32_t argument,
                                                const SemihostingMemory& memory) {
  std::uint32_t block[2] = {};
  if (!read_words(memory, argument, block, 2)) {
    // The program asked to stop, so an unreadable block still ends it, with status 3 and a
    // message, instead of returning an error to code that may not expect to go on.
    return {0, ProgramExit{3, fmt::format("semihosting: SYS_EXIT_EXTENDED block at 0x{:08x} "
                                          "cannot be read",
                                          argument)}};
  }
  const auto [reason, subcode] = block;
  int status = 1;
  if (reason == kApplicationExit) {
    status = static_cast<int>(subcode);
  } else if (reason == kRunTimeError) {
    // Signal 6 gives 128 + 6 = 134. A subcode outside 1 to 127, such as 0 or 200, is not used as a
    // signal and gives kAbortStatus, which keeps the result within 129 to 255.
    status = subcode >= 1 && subcode <= 127 ? 128 + static_cast<int>(subcode) : kAbortStatus;
  }
  return {0, ProgramExit{status, ""}};
}

}  // namespace velmor
