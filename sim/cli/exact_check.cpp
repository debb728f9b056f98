/*
 * Runs a second board without fast-forward and compares it with the main run. The constructor sets
 * the board up and hooks its console and terminal; each follow() then advances it to the run's
 * tick and returns the first difference found. The hooks capture this, so the object must stay at
 * its address.
 */
#include "cli/exact_check.hpp"

#include <fmt/format.h>

namespace velmor::cli {

ExactCheck::ExactCheck(const std::string& firmware, std::unique_ptr<AnalogSource> input,
                       double vref, std::optional<SemihostingSettings> semihosting,
                       std::optional<std::uint64_t> lines) {
  board_.load_firmware(firmware);
  Machine& m = board_.machine();
  m.set_fast_forward(false);
  if (semihosting) {
    // Output is discarded. Each queued text answers one read whatever size is asked, so
    // console_input() must queue it before follow() reaches that read; an empty queue gives an
    // empty string.
    semihosting->console = {[](int, std::string_view) {},
                            [this](std::size_t) {
                              if (typed_.empty()) return std::string();
                              std::string text = std::move(typed_.front());
                              typed_.pop_front();
                              return text;
                            }};
    semihosting->notify = nullptr;
    m.set_semihosting(std::move(semihosting));
  }
  board_.converter().set_vref(vref);
  board_.converter().set_input(std::move(input));
  board_.terminal().on_byte([this, lines, &m](std::uint8_t byte, Tick) {
    ++bytes_;
    // Without a limit, lines is empty and never equals the count, so no stop is requested.
    if (byte == '\n' && ++lines_ == lines) m.request_stop();
  });
}

std::optional<std::string> ExactCheck::follow(Machine& run, std::uint64_t bytes_sent) {
  Machine& m = board_.machine();
  // The run may have stopped early, at a line or an exit: the second board stops there too.
  while (m.now() < run.now()) {
    StopReason why = m.run_until(run.now());
    // These stops end the catching up; after any other the loop goes on towards the run's tick.
    if (why == StopReason::Requested || why == StopReason::Exited || why == StopReason::Locked) {
      break;
    }
  }
  const auto at = fmt::format("at {:.9f} s (tick {})", ticks_to_seconds(run.now()), run.now());
  // Compared first, because instruction counts and registers taken at different ticks would differ
  // anyway.
  if (m.now() != run.now()) {
    return fmt::format("--exact: without fast-forward the run stopped at tick {}, {}", m.now(), at);
  }
  if (m.instructions() != run.instructions()) {
    return fmt::format("--exact: {} instructions without fast-forward, {} with, {}",
                       m.instructions(), run.instructions(), at);
  }
  for (int r = 0; r <= 16; ++r) {
    if (m.reg(r) != run.reg(r)) {
      return fmt::format(
          "--exact: core register {} is 0x{:08x} without fast-forward, 0x{:08x} "
          "with, {}",
          r, m.reg(r), run.reg(r), at);
    }
  }
  if (bytes_ != bytes_sent) {
    return fmt::format("--exact: {} bytes sent without fast-forward, {} with, {}", bytes_,
                       bytes_sent, at);
  }
  return std::nullopt;
}

}  // namespace velmor::cli
