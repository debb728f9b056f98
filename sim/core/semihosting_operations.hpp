// The numbers of the semihosting operations (r0 of `bkpt 0xab`) and their names.
#pragma once
#include <cstdint>
#include <string_view>

namespace velmor::semihosting_op {

// Gives the operation numbers as plain unscoped constants, so a guest's raw r0 compares with them
// without a cast, and maps a number back to its name for messages. The numbering has gaps, such as
// 0x0B and 0x14, so a value from the guest need not match an enumerator.
enum : std::uint32_t {
  kOpen = 0x01,
  kClose = 0x02,
  kWriteC = 0x03,
  kWrite0 = 0x04,
  kWrite = 0x05,
  kRead = 0x06,
  kReadC = 0x07,
  kIsError = 0x08,
  kIsTty = 0x09,
  kSeek = 0x0A,
  kFlen = 0x0C,
  // This one, like kRemove, kRename and kSystem, is outside the set listed as served in
  // semihosting.hpp; its entry here lets a message name the call.
  kTmpnam = 0x0D,
  kRemove = 0x0E,
  kRename = 0x0F,
  kClock = 0x10,
  kTime = 0x11,
  kSystem = 0x12,
  kErrno = 0x13,
  kGetCmdline = 0x15,
  kHeapInfo = 0x16,
  kExit = 0x18,
  kExitExtended = 0x20,
  kElapsed = 0x30,
  kTickFreq = 0x31,
};

// "SYS_OPEN", ...; "an unknown call" for a number Arm's semihosting interface does not define.
constexpr std::string_view name(std::uint32_t op) {
  switch (op) {
    case kOpen:
      return "SYS_OPEN";
    case kClose:
      return "SYS_CLOSE";
    case kWriteC:
      return "SYS_WRITEC";
    case kWrite0:
      return "SYS_WRITE0";
    case kWrite:
      return "SYS_WRITE";
    case kRead:
      return "SYS_READ";
    case kReadC:
      return "SYS_READC";
    case kIsError:
      return "SYS_ISERROR";
    case kIsTty:
      return "SYS_ISTTY";
    case kSeek:
      return "SYS_SEEK";
    case kFlen:
      return "SYS_FLEN";
    case kTmpnam:
      return "SYS_TMPNAM";
    case kRemove:
      return "SYS_REMOVE";
    case kRename:
      return "SYS_RENAME";
    case kClock:
      return "SYS_CLOCK";
    case kTime:
      return "SYS_TIME";
    case kSystem:
      return "SYS_SYSTEM";
    case kErrno:
      return "SYS_ERRNO";
    case kGetCmdline:
      return "SYS_GET_CMDLINE";
    case kHeapInfo:
      return "SYS_HEAPINFO";
    case kExit:
      return "SYS_EXIT";
    case kExitExtended:
      return "SYS_EXIT_EXTENDED";
    case kElapsed:
      return "SYS_ELAPSED";
    case kTickFreq:
      return "SYS_TICKFREQ";
    // Reached by the gaps too: 0x0B gets this text, which carries no number, so the caller must
    // add it if wanted.
    default:
      return "an unknown call";
  }
}

}  // namespace velmor::semihosting_op
