/*
 * Turns the options and the loaded image into the settings for semihosting calls, and words the
 * notices those calls raise. The image must already be in the machine, because the heap layout
 * comes from its symbols and the first word at the flash base. The notify callback outlives the
 * function that builds it, so it owns all it captures.
 */
#include "cli/semihosting_setup.hpp"

#include <fmt/format.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmor::cli {

std::string semihosting_command_line(const std::string& image, const std::string& words) {
  return words.empty() ? image : image + " " + words;
}

namespace {

// The guest's bytes as they can be shown on one line: others as \xNN.
std::string shown(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes are escaped too, so a name cannot seem to end early inside the
    // message's quotes: a line feed becomes \x0a and a quote \x22.
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string semihosting_notice(SemihostingNotice notice, std::string_view raw_name,
                               const std::string& root) {
  const std::string name = shown(raw_name);
  switch (notice) {
    case SemihostingNotice::OutsideRoot:
      return fmt::format("semihosting: refused to open \"{}\": it leaves --semihosting-root {}",
                         name, root);
    case SemihostingNotice::HostFilesOff:
      return fmt::format(
          "semihosting: refused to open \"{}\": host files are off (--semihosting-root DIR opens "
          "those under DIR)",
          name);
    case SemihostingNotice::ReadCharPastEnd:
      break;
  }
  return "semihosting: SYS_READC after the end of standard input, which it cannot tell the "
         "program (picolibc reads it as the byte 0xff)";
}

SemihostingSettings semihosting_settings(const Options& options, Machine& machine,
                                         SemihostingConsole console,
                                         std::function<void(const std::string&)> tell) {
  SemihostingSettings s;
  s.console = std::move(console);
  s.command_line = semihosting_command_line(options.firmware, options.semihosting_cmdline);
  std::uint32_t initial_sp = 0;
  // A failed read is passed on as no value, so heap_info does not take the 0 set above for a stack
  // pointer.
  const bool has_vectors = machine.read_memory(kFlashBase, &initial_sp, 4);
  s.heap = heap_info(machine.symbols(),
                     has_vectors ? std::optional<std::uint32_t>(initial_sp) : std::nullopt);
  if (!options.semihosting_root.empty()) {
    try {
      s.root = std::make_shared<const SemihostingRoot>(options.semihosting_root);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(fmt::format("--semihosting-root: {}", e.what()));
    }
  }
  s.epoch = options.semihosting_epoch;
  // The first notice of each kind is told; the program sees every refusal in its errno.
  auto told = std::make_shared<std::array<bool, 3>>();
  // Copies of this callback share one set of flags through the pointer, so a kind told through one
  // copy stays quiet in the others.
  s.notify = [told, tell = std::move(tell), root = options.semihosting_root](
                 SemihostingNotice notice, std::string_view name) {
    // The enumerator's value is the index, so a further kind of notice needs a larger array. With
    // no tell function, the flag stays unset.
    bool& done = (*told)[static_cast<std::size_t>(notice)];
    if (!tell || done) return;
    done = true;
    tell(semihosting_notice(notice, name, root));
  };
  return s;
}

}  // namespace velmor::cli
