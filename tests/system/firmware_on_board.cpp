/*
 * Runs a firmware image on a Board and turns what it does into values that a test can compare.
 * FirmwareOnBoard advances the machine to a function, for a time or until enough lines have
 * arrived, and the bus trace grows until take_trace empties it. ReadConversions follows the pins
 * on its own, so its codes can be checked against those parsed from the terminal's text.
 */
#include "system/firmware_on_board.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "harness/call.hpp"
#include "harness/run.hpp"
#include "system/firmware_images.hpp"

namespace velmor::systest {

std::string report_line(std::uint32_t data) {
  return fmt::format("ADC1 Data: {:X} \r\n", data);
}

namespace {

// The code of one line without its line feed, "ADC1 Data: 3FFFF \r"; nullopt when it is not
// exactly a report line: upper-case digits only, one to eight of them.
std::optional<std::uint32_t> parse_report_line(std::string_view line) {
  constexpr std::string_view kPrefix = "ADC1 Data: ";
  constexpr std::string_view kSuffix = " \r";
  if (!line.starts_with(kPrefix) || !line.ends_with(kSuffix)) return std::nullopt;
  // In "ADC1 Data: \r" the prefix and suffix share the space, so the length wraps to npos and
  // substr gives "\r", which the digit check rejects.
  const std::string_view digits =
      line.substr(kPrefix.size(), line.size() - kPrefix.size() - kSuffix.size());
  // Eight hex digits fill 32 bits, so the shift below never pushes a digit out.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t code = 0;
  for (const char c : digits) {
    const bool decimal = c >= '0' && c <= '9';
    if (!decimal && !(c >= 'A' && c <= 'F')) return std::nullopt;
    code = code << 4 | static_cast<std::uint32_t>(decimal ? c - '0' : c - 'A' + 10);
  }
  return code;
}

}  // namespace

std::vector<std::optional<std::uint32_t>> parse_report_lines(std::string_view text) {
  std::vector<std::optional<std::uint32_t>> codes;
  std::size_t start = 0;
  // Text after the last line feed is an unfinished line and gives no entry.
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       start = end + 1, end = text.find('\n', start)) {
    codes.push_back(parse_report_line(text.substr(start, end - start)));
  }
  return codes;
}

ReadConversions::ReadConversions(Board& board) : board_(board) {
  watch_ = board_.pins().watch([this](PinId pin, bool level, PinTime) {
    if (pin == Korlith::kCnv) {
      // A rising edge drops a code that was never clocked out, and the falling edge makes the
      // latest one pending. The first clock edge then records it and clears it, so the remaining
      // clocks of the same read add nothing.
      pending_ = level ? std::nullopt : board_.converter().last_code();
    } else if (pin == Korlith::kSck && pending_) {
      codes_.push_back(*pending_);
      pending_.reset();
    }
  });
}

ReadConversions::~ReadConversions() {
  // The callback holds this object's address, so it must be removed before the object goes. The
  // board has to outlive this object.
  board_.pins().unwatch(watch_);
}

FirmwareOnBoard::FirmwareOnBoard(const std::string& image) {
  board_.load_firmware(image);
  machine().set_trace_enabled(true);
  machine().clear_trace();
}

FirmwareOnBoard::FirmwareOnBoard() : FirmwareOnBoard(shipped_image()) {}

testing::AssertionResult FirmwareOnBoard::run_to(std::string_view function, Tick budget) {
  if (run_to_symbol(machine(), function, budget)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << function << " not reached: " << where();
}

void FirmwareOnBoard::run_for(Tick duration) {
  machine().run_until(machine().now() + duration);
}

testing::AssertionResult FirmwareOnBoard::run_until_lines(std::size_t count, Tick budget) {
  const Tick deadline = machine().now() + budget;
  const auto lines = [&] {
    const auto& text = board_.terminal().received();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  // Lines are counted only between steps of at most 1 ms, so the run can go on a little past the
  // last line feed wanted. The count includes lines received before this call.
  while (lines() < count && machine().now() < deadline) {
    if (machine().run_until(std::min(deadline, machine().now() + milliseconds(1))) ==
        StopReason::Locked) {
      break;
    }
  }
  // Counted afresh, since the last line may have come in the very step that reached the deadline
  // or locked up.
  if (lines() >= count) return testing::AssertionSuccess();
  return testing::AssertionFailure() << lines() << " of " << count << " lines, " << where()
                                     << ", received \"" << board_.terminal().received() << '"';
}

std::vector<BusAccess> FirmwareOnBoard::take_trace() {
  // Copied before the clear, which empties the machine's own record.
  std::vector<BusAccess> out = machine().trace();
  machine().clear_trace();
  return out;
}

std::uint32_t FirmwareOnBoard::global(std::string_view name, unsigned width) {
  return read_global(machine(), name, width);
}

std::string FirmwareOnBoard::where() {
  Machine& m = machine();
  std::string out =
      fmt::format("pc at {} after {} ticks", m.symbols().describe(m.reg(15)), m.now());
  if (const auto lock = m.lockup()) {
    out += fmt::format(", locked in {}: {}", lock->handler, lock->cause);
  }
  return out;
}

}  // namespace velmor::systest
