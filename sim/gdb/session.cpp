/*
 * Interprets the debugger's packets against a debug target and returns the reply packets, without
 * touching the socket. A step runs at once and returns its stop reply, while a continue only marks
 * the target as running; the server then calls run_slice() repeatedly until a halt or an interrupt
 * yields the stop reply. Detach, kill, stop and no-ack requests are left as flags for the server
 * to act on. An empty string in a result is a packet saying "not supported", whereas an empty
 * vector sends nothing.
 */
#include "gdb/session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "gdb/hex.hpp"
#include "gdb/monitor.hpp"
#include "gdb/packet_channel.hpp"
#include "gdb/target_description.hpp"

namespace velmor::gdb {

namespace {

constexpr std::string_view kError = "E01";
constexpr std::string_view kOk = "OK";

// Signals in stop replies, as GDB numbers them.
constexpr int kSigint = 2;
// Used for every stop other than an interrupt or a lockup.
constexpr int kSigtrap = 5;
constexpr int kSigsegv = 11;

// Bounds against a client that asks for absurd amounts.
constexpr std::size_t kMaxMemoryReply = (kMaxPacketData - 16) / 2;

// substr() clamps to the end of `s`, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Protocol register number to the target's: r0-r15 are 0-15, xPSR is 25, msp to control 26-31.
std::optional<int> core_register(std::uint32_t regnum) {
  constexpr std::uint32_t kSystemRegisters = kRegisterCount - kFirstSystemRegister;
  if (regnum < 16) return static_cast<int>(regnum);
  if (regnum == kXpsrRegnum) return kXpsr;
  // The lower bound is tested first so that the unsigned subtraction cannot wrap. Numbers between
  // r15 and xPSR match no case and give nullopt.
  if (regnum >= kFirstSystemRegnum && regnum - kFirstSystemRegnum < kSystemRegisters) {
    return kFirstSystemRegister + static_cast<int>(regnum - kFirstSystemRegnum);
  }
  return std::nullopt;
}

}  // namespace

Session::Session(DebugTarget& target) : target_(target), points_(target) {}

// Reading the flag clears it, so the server switches acks off once, after it has sent the OK.
bool Session::take_no_ack_request() {
  return std::exchange(no_ack_requested_, false);
}

std::vector<std::string> Session::handle(std::string_view packet) {
  if (packet.empty()) return {""};
  const char command = packet.front();
  const std::string_view args = packet.substr(1);
  switch (command) {
    case '?':
      // Repeats the stored stop reply without asking the target.
      return {last_stop_};
    case 'g':
      return {read_registers()};
    case 'G':
      return {write_registers(args)};
    case 'p':
      return {read_register(args)};
    case 'P':
      return {write_register(args)};
    case 'm':
      return {read_memory(args)};
    case 'M':
      return {write_memory_hex(args)};
    case 'X':
      return {write_memory_binary(args)};
    case 'c':
      return resume(false, args);
    case 's':
      return resume(true, args);
    case 'C':
    case 'S': {
      // "Csig[;addr]": the signal means nothing to a bare-metal core.
      const auto semicolon = args.find(';');
      // Without a semicolon the address stays empty, and resume() continues from the current PC.
      const auto address =
          semicolon == std::string_view::npos ? std::string_view{} : args.substr(semicolon + 1);
      return resume(command == 'S', address);
    }
    case 'Z':
      return {points_.insert(args) ? std::string(kOk) : std::string(kError)};
    case 'z':
      return {points_.remove(args) ? std::string(kOk) : std::string(kError)};
    // With a single thread there is nothing to select, so the arguments are not looked at.
    case 'H':
      return {std::string(kOk)};
    case 'T':  // thread alive? There is one thread, number 1.
      return {args == "1" || args == "-1" || args == "0" ? std::string(kOk) : std::string(kError)};
    case 'k':
      // Plain `k` has no reply, unlike vKill below; the server sees the flag and leaves its loop.
      end_ = End::Kill;
      return {};
    case 'D':
      end_ = End::Detach;
      return {std::string(kOk)};
    case 'q':
    case 'Q':
      return query(packet);
    case 'v':
      if (packet == "vCont?") return {"vCont;c;C;s;S"};
      if (starts_with(packet, "vCont;")) return resume_vcont(packet.substr(6));
      // Dropping the six characters of "vFlash" leaves "Erase:...", "Write:..." or "Done" for
      // flash().
      if (starts_with(packet, "vFlash")) return {flash(packet.substr(6))};
      if (starts_with(packet, "vKill")) {
        end_ = End::Kill;
        return {std::string(kOk)};
      }
      return {""};
    default:
      // The empty reply lets GDB fall back to another packet or do without the feature.
      return {""};
  }
}

std::vector<std::string> Session::query(std::string_view packet) {
  if (starts_with(packet, "qSupported")) {
    // vContSupported tells GDB that the s action of vCont? is real, so it steps with it
    // instead of planting breakpoints after every instruction.
    return {
        fmt::format("PacketSize={:x};qXfer:features:read+;qXfer:memory-map:read+;QStartNoAckMode+;"
                    "vContSupported+",
                    kMaxPacketData)};
  }
  if (packet == "QStartNoAckMode") {
    // Only noted here: acks must stay on until this OK has gone out.
    no_ack_requested_ = true;
    return {std::string(kOk)};
  }
  constexpr std::string_view kFeatures = "qXfer:features:read:target.xml:";
  constexpr std::string_view kMemoryMap = "qXfer:memory-map:read::";
  if (starts_with(packet, kFeatures)) {
    // The document is built again for each part GDB asks for, so it has to come out identical each
    // time for the offsets to fit together.
    return {read_xfer(target_xml(), packet.substr(kFeatures.size()))};
  }
  if (starts_with(packet, kMemoryMap)) {
    return {read_xfer(memory_map_xml(target_.memory_map()), packet.substr(kMemoryMap.size()))};
  }
  if (starts_with(packet, "qXfer:")) return {"E00"};  // an object or annex we do not have
  // "1" says the server attached to something already running, so GDB detaches rather than kills
  // when it quits.
  if (packet == "qAttached" || starts_with(packet, "qAttached:")) return {"1"};
  if (packet == "qC") return {"QC1"};
  // The thread list is this one entry; the "l" that answers the follow-up query ends it.
  if (packet == "qfThreadInfo") return {"m1"};
  if (packet == "qsThreadInfo") return {"l"};
  if (starts_with(packet, "qRcmd,")) {
    const auto command = from_hex(packet.substr(6));
    if (!command) return {std::string(kError)};
    // The result may hold several packets: console output first, then the closing OK.
    return run_monitor_command(target_, *command);
  }
  return {""};
}

std::string Session::read_xfer(std::string_view xml, std::string_view args) {
  // "OFFSET,LENGTH"; 'm' when more follows, 'l' for the last part.
  const auto range = parse_address_length(args);
  if (!range) return std::string(kError);
  // An offset past the end is clamped, giving an empty last part instead of an exception from
  // substr().
  const std::size_t offset = std::min<std::size_t>(range->first, xml.size());
  // Escaping can double each byte, so the limit is half a packet: (16384 - 16) / 2 = 8184 bytes,
  // at most 16368 once escaped, plus the leading letter.
  const std::size_t length = std::min<std::size_t>(range->second, kMaxMemoryReply);
  const std::string_view part = xml.substr(offset, length);
  // For 10000 bytes of XML and large requests, offset 0 yields 8184 bytes marked 'm', and offset
  // 8184 yields the remaining 1816 marked 'l'.
  const bool last = offset + part.size() >= xml.size();
  return (last ? "l" : "m") + escape_binary(part);
}

std::string Session::read_registers() {
  std::string out;
  // Values carry no names: the position in the text identifies the register, so the order must
  // stay ascending from r0.
  for (int n = 0; n < kCoreRegisters; ++n) out += le32_to_hex(target_.reg(n));
  return out;
}

std::string Session::write_registers(std::string_view hex) {
  // Each register takes eight digits. Fewer registers than the full set are accepted, and those
  // not sent keep their values.
  if (hex.empty() || hex.size() % 8 != 0 || hex.size() > kCoreRegisters * 8) {
    return std::string(kError);
  }
  // Everything is decoded before the first set_reg(), so a bad digit in a later value leaves all
  // registers unchanged.
  std::vector<std::uint32_t> values;
  for (std::size_t k = 0; k < hex.size(); k += 8) {
    const auto value = le32_from_hex(hex.substr(k, 8));
    if (!value) return std::string(kError);
    values.push_back(*value);
  }
  for (std::size_t n = 0; n < values.size(); ++n) target_.set_reg(static_cast<int>(n), values[n]);
  return std::string(kOk);
}

std::string Session::read_register(std::string_view args) {
  const auto regnum = parse_hex_u32(args);
  const auto n = regnum ? core_register(*regnum) : std::nullopt;
  if (!n) return std::string(kError);
  return le32_to_hex(target_.reg(*n));
}

// The register number is written most significant digit first, the value in target byte order:
// "f=23010008" sets r15 to 0x08000123.
std::string Session::write_register(std::string_view args) {
  const auto equals = args.find('=');
  if (equals == std::string_view::npos) return std::string(kError);
  const auto regnum = parse_hex_u32(args.substr(0, equals));
  const auto n = regnum ? core_register(*regnum) : std::nullopt;
  const auto value = le32_from_hex(args.substr(equals + 1));
  if (!n || !value) return std::string(kError);
  target_.set_reg(*n, *value);
  return std::string(kOk);
}

std::string Session::read_memory(std::string_view args) {
  const auto range = parse_address_length(args);
  if (!range) return std::string(kError);
  // A shorter reply is allowed; GDB asks again for the rest.
  std::size_t length = std::min<std::size_t>(range->second, kMaxMemoryReply);
  // Stops the range at the top of the address space: 0x40 bytes from 0xFFFFFFF0 become 0x10. The
  // 64-bit constant keeps the subtraction from wrapping when the address is 0.
  length = std::min<std::size_t>(length, 0x1'0000'0000ull - range->first);
  std::string bytes(length, '\0');
  // A zero length yields empty text without calling the target.
  if (length == 0 || target_.read_memory(range->first, bytes.data(), length)) {
    return to_hex(bytes);
  }
  // Part of the range answers nothing: give the readable start of it, byte by byte.
  std::size_t readable = 0;
  while (readable < length &&
         target_.read_memory(range->first + static_cast<std::uint32_t>(readable), &bytes[readable],
                             1)) {
    ++readable;
  }
  // An error is returned only when the very first byte cannot be read; otherwise the short reply
  // shows GDB where readable memory ends.
  if (readable == 0) return std::string(kError);
  return to_hex(bytes.data(), readable);
}

std::string Session::write_memory_hex(std::string_view args) {
  const auto colon = args.find(':');
  if (colon == std::string_view::npos) return std::string(kError);
  const auto range = parse_address_length(args.substr(0, colon));
  const auto bytes = from_hex(args.substr(colon + 1));
  // The announced length must match the decoded bytes, and this is checked before anything is
  // written.
  if (!range || !bytes || bytes->size() != range->second) return std::string(kError);
  if (bytes->empty()) return std::string(kOk);
  return target_.write_memory(range->first, bytes->data(), bytes->size()) ? std::string(kOk)
                                                                          : std::string(kError);
}

std::string Session::write_memory_binary(std::string_view args) {
  // The channel has undone the escapes already, so the data is the raw bytes.
  const auto colon = args.find(':');
  if (colon == std::string_view::npos) return std::string(kError);
  const auto range = parse_address_length(args.substr(0, colon));
  const std::string_view bytes = args.substr(colon + 1);
  // The length counts unescaped bytes: an escaped '#' takes two bytes in the packet but counts as
  // one here.
  if (!range || bytes.size() != range->second) return std::string(kError);
  if (bytes.empty()) return std::string(kOk);  // GDB probes for X support this way
  return target_.write_memory(range->first, bytes.data(), bytes.size()) ? std::string(kOk)
                                                                        : std::string(kError);
}

std::string Session::flash(std::string_view args) {
  // "Erase:ADDR,LENGTH", "Write:ADDR:DATA" (raw bytes, the escapes undone) and "Done".
  if (args == "Done") return std::string(kOk);
  // Both branches fill in a range and its data, so erasing and writing share the check and the
  // write below. `erased` is declared out here because `data` may point into it.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> range;
  std::string erased;
  std::string_view data;
  if (starts_with(args, "Erase:")) {
    range = parse_address_length(args.substr(6));
    // Erased flash reads as 0xFF, so an erase is carried out as a write of that value.
    if (range) erased.assign(range->second, '\xFF');
    data = erased;
  } else if (starts_with(args, "Write:")) {
    // The first colon after the prefix ends the address; later ones belong to the raw data.
    const auto colon = args.find(':', 6);
    if (colon == std::string_view::npos) return std::string(kError);
    const auto address = parse_hex_u32(args.substr(6, colon - 6));
    data = args.substr(colon + 1);
    if (address) range = std::pair{*address, static_cast<std::uint32_t>(data.size())};
  } else {
    return "";
  }
  // Flash packets are confined to flash: a range that reaches into RAM or peripherals is refused
  // as a whole.
  if (!range || !in_flash(range->first, range->second)) return std::string(kError);
  if (data.empty()) return std::string(kOk);
  return target_.write_memory(range->first, data.data(), data.size()) ? std::string(kOk)
                                                                      : std::string(kError);
}

bool Session::in_flash(std::uint32_t address, std::uint32_t length) {
  for (const MemoryMapEntry& m : target_.memory_map()) {
    // Comparing against the room left avoids address + length, which could wrap. In a region at
    // 0x1000 of length 0x400, address 0x1300 leaves 0x100 bytes, so a length of 0x101 fails. The
    // range must fit inside one flash entry.
    if (m.kind == MemoryMapEntry::Kind::Flash && address >= m.start &&
        address - m.start <= m.length && length <= m.length - (address - m.start)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Session::resume(bool step, std::string_view address) {
  if (!address.empty()) {
    const auto pc = parse_hex_u32(address);
    if (!pc) return {std::string(kError)};
    // The PC has to be set before the step or run starts; a malformed address returns an error
    // with the target still halted.
    target_.set_reg(15, *pc);
  }
  if (step) return report(target_.step());
  // No reply yet: GDB waits for a stop reply, which comes later from run_slice() or interrupt().
  running_ = true;
  return {};
}

std::vector<std::string> Session::resume_vcont(std::string_view actions) {
  // "ACTION[:THREAD];...": the first action that names our thread, or all threads, applies.
  while (!actions.empty()) {
    const auto semicolon = actions.find(';');
    std::string_view action = actions.substr(0, semicolon);
    actions =
        semicolon == std::string_view::npos ? std::string_view{} : actions.substr(semicolon + 1);
    const auto colon = action.find(':');
    const std::string_view thread =
        colon == std::string_view::npos ? std::string_view{} : action.substr(colon + 1);
    action = action.substr(0, colon);
    // Accepts thread 1 and "all", both plain and in the form with a process number. An action for
    // another thread is skipped and the next one tried: in "s:2;c" the step is passed over and the
    // continue applies.
    if (!thread.empty() && thread != "1" && thread != "-1" && thread != "p1.1" &&
        thread != "p1.-1" && thread != "p-1.-1") {
      continue;
    }
    if (action.empty()) return {std::string(kError)};
    switch (action.front()) {
      case 'c':
      // The signal number after C or S is ignored, as in the older packets.
      case 'C':
        return resume(false, {});
      case 's':
      case 'S':
        return resume(true, {});
      default:
        return {std::string(kError)};
    }
  }
  // Reached when no action names our thread; the target stays halted.
  return {std::string(kError)};
}

std::vector<std::string> Session::run_slice(Tick ticks) {
  if (!running_) return {};
  const Halt halt = target_.run_for(ticks);
  // The slice ran out without an event, so the target stays running and the server may look at its
  // socket before the next one.
  if (halt.reason == HaltReason::None) return {};
  return report(halt);
}

std::vector<std::string> Session::interrupt() {
  // A halted target has already sent its stop reply; a second one would put GDB out of step with
  // the replies it expects.
  if (!running_) return {};
  // Clearing the flag is enough to halt the core, since it advances only inside run_slice() and
  // single steps.
  running_ = false;
  last_stop_ = fmt::format("T{:02x}thread:1;", kSigint);
  return {last_stop_};
}

std::vector<std::string> Session::report(const Halt& halt) {
  running_ = false;
  std::vector<std::string> out;
  int signal = kSigtrap;
  std::string watch;
  switch (halt.reason) {
    case HaltReason::Requested:
      // A stop requested from the machine sends GDB nothing; the server reads this flag and ends
      // its loop. The stored stop reply stays as it was.
      stop_requested_ = true;
      return {};
    case HaltReason::Lockup:
      signal = kSigsegv;
      // Console text must come before the stop reply, because GDB accepts "O" packets only while
      // it still regards the target as running.
      out.push_back("O" + to_hex("velmor-sim: core locked up: " + halt.detail + "\n"));
      break;
    case HaltReason::Watchpoint: {
      const char* key = halt.watch.kind == WatchKind::Write  ? "watch"
                        : halt.watch.kind == WatchKind::Read ? "rwatch"
                                                             : "awatch";
      // The key tells GDB which kind of watchpoint fired. The address is a plain number, unlike
      // the register values below: a write at 0x20000010 gives "watch:20000010;".
      watch = fmt::format("{}:{:x};", key, halt.watch.address);
      break;
    }
    default:
      break;
  }
  // PC, SP and LR come along so that GDB needs no extra round trip to show where it stopped.
  last_stop_ = fmt::format("T{:02x}{}thread:1;0d:{};0e:{};0f:{};", signal, watch,
                           le32_to_hex(target_.reg(13)), le32_to_hex(target_.reg(14)),
                           le32_to_hex(target_.reg(15)));
  // The registers are keyed by hex number, 0d to 0f for r13 to r15. The text is also kept in
  // last_stop_, so a later '?' gets the same answer.
  out.push_back(last_stop_);
  return out;
}

}  // namespace velmor::gdb
