// Resets at random instants, from the reset pin and from the watchdog. After each one, main
// starts with every global and the whole stack zero and SP at the top of the stack, and the
// next report line is whole: the line the reset cut is the only one allowed to be short.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <random>

#include "board/analog_source.hpp"
#include "reliability/campaign.hpp"
#include "reliability/tx_decoder.hpp"
#include "system/firmware_images.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {
namespace {

using systest::FirmwareOnBoard;
using systest::report_line;

constexpr std::uint32_t kRamBase = 0x20000000;
constexpr std::size_t kLayoutBytes = 0x450;  // globals, szData, gap and the 1024-byte stack
constexpr std::uint32_t kInitialSp = 0x20000450;
constexpr int kSp = 13;

// The firmware whose watchdog resets the chip (tests/targets/watchdog_reset.cpp).
std::string watchdog_reset_image() {
  return std::string(VELMOR_TARGETS_DIR) + "/Korlithtest_wdtreset.elf";
}

// A board that is reset again and again, with what the campaign counts.
class ResetCampaign {
 public:
  explicit ResetCampaign(const std::string& image)
      : fw_(image), rx_(fw_.board().pins(), SerialTerminal::kChipTx, 9600) {
    Board& board = fw_.board();
    fw_.machine().set_trace_enabled(false);
    board.converter().set_input(
        parse_input_source("ramp:0x10:0x3FFF0:7s+noise:0x200", kDefaultVref, 5));
    board.converter().on_read([this](std::uint32_t code, Tick) { delivered_.push_back(code); });
    rx_.on_line([this](std::string_view line) { check_line(line); });
    fw_.machine().on_reset([this](ResetCause cause) { after_reset(cause); });
    main_ = fw_.machine().symbols().find("main").value().address;
    fw_.machine().add_breakpoint(main_);
  }

  Machine& machine() { return fw_.machine(); }
  Board& board() { return fw_.board(); }

  // Runs to `deadline`, checking the RAM at every entry of main on the way.
  void run_until(Tick deadline) {
    while (machine().now() < deadline) {
      const StopReason why = machine().run_until(deadline);
      if (why == StopReason::Breakpoint && machine().reg(15) == main_) {
        check_main();
      } else if (why != StopReason::Deadline) {
        ADD_FAILURE() << "run stopped: " << fw_.where();
        return;
      }
    }
  }

  // Runs until the first line after the last reset has come and been checked.
  void run_through_first_line(Tick budget) {
    const Tick deadline = machine().now() + budget;
    while (first_after_reset_ && machine().now() < deadline && !testing::Test::HasFailure()) {
      run_until(std::min(deadline, machine().now() + milliseconds(1)));
    }
    if (first_after_reset_) ADD_FAILURE() << "no line after the reset: " << fw_.where();
  }

  std::uint64_t resets(ResetCause cause) const { return resets_[static_cast<int>(cause)]; }

  void print_figures() {
    figure("resets by the reset pin", resets(ResetCause::External));
    figure("resets by the watchdog", resets(ResetCause::Watchdog));
    figure("entries of main checked", mains_);
    figure("entries of main with RAM or SP wrong", bad_mains_);
    figure("lines checked", lines_);
    figure("first lines after a reset checked", first_lines_);
    figure("lines damaged", bad_lines_);
    figure("lines cut by a reset", cut_lines_);
    if (cut_lines_ > 0) {
      figure("bytes of a cut line", fmt::format("{} to {}", cut_shortest_, cut_longest_));
    }
    figure("framing errors", rx_.framing_errors());
  }

  void expect_sound() {
    EXPECT_EQ(bad_mains_, 0u) << first_fault_;
    EXPECT_EQ(bad_lines_, 0u) << first_fault_;
    EXPECT_GT(first_lines_, 0u);
  }

 private:
  void check_main() {
    ++mains_;
    std::array<std::uint8_t, kLayoutBytes> ram{};
    EXPECT_TRUE(machine().read_memory(kRamBase, ram.data(), ram.size()));
    const auto nonzero = std::find_if(ram.begin(), ram.end(), [](std::uint8_t b) { return b; });
    const std::uint32_t sp = machine().reg(kSp);
    if (nonzero == ram.end() && sp == kInitialSp) return;
    ++bad_mains_;
    note(fmt::format("after reset {}: SP 0x{:08x}, first non-zero byte at 0x{:08x}", total(), sp,
                     kRamBase + static_cast<std::uint32_t>(nonzero - ram.begin())));
  }

  void check_line(std::string_view line) {
    const std::string want = delivered_.empty() ? "" : report_line(delivered_.front());
    if (!delivered_.empty()) delivered_.pop_front();
    ++lines_;
    if (first_after_reset_) ++first_lines_;
    if (line != want) {
      ++bad_lines_;
      note(fmt::format("{} line after reset {}: {:?} for {:?}",
                       first_after_reset_ ? "first" : "a later", total(), line, want));
    }
    first_after_reset_ = false;
  }

  void after_reset(ResetCause cause) {
    ++resets_[static_cast<int>(cause)];
    if (const std::size_t cut = rx_.cut().size(); cut > 0) {
      ++cut_lines_;
      cut_shortest_ = std::min(cut_shortest_, cut);
      cut_longest_ = std::max(cut_longest_, cut);
    }
    delivered_.clear();  // read before the reset: their lines were cut or never begun
    first_after_reset_ = true;
  }

  std::uint64_t total() const { return resets_[0] + resets_[1] + resets_[2]; }
  void note(std::string what) {
    if (first_fault_.empty()) first_fault_ = std::move(what);
  }

  FirmwareOnBoard fw_;
  TxDecoder rx_;
  std::uint32_t main_ = 0;
  std::deque<std::uint32_t> delivered_;
  bool first_after_reset_ = true;
  std::array<std::uint64_t, 3> resets_{};
  std::uint64_t mains_ = 0, bad_mains_ = 0, lines_ = 0, first_lines_ = 0, bad_lines_ = 0,
                cut_lines_ = 0;
  std::size_t cut_shortest_ = SIZE_MAX, cut_longest_ = 0;
  std::string first_fault_;
};

TEST(Resets, AtRandomInstantsFromTheResetPin) {
  const std::uint64_t count = sized<std::uint64_t>(150, 1'000);
  ResetCampaign campaign(systest::shipped_image());
  std::mt19937_64 rng(11);
  // A quarter of the instants fall in the first 400 us after a reset: start-up, bring-up and
  // the first read. The others come once the first line after the reset is out, anywhere in
  // the two lines that follow it.
  std::uniform_int_distribution<Tick> early(0, microseconds(400));
  std::uniform_int_distribution<Tick> later(0, milliseconds(40));
  std::bernoulli_distribution pick_early(0.25);
  const HostClock host;
  std::map<std::string, std::uint64_t> instants;  // by the function the core was in
  while (campaign.resets(ResetCause::External) < count && !testing::Test::HasFailure()) {
    if (pick_early(rng)) {
      campaign.run_until(campaign.machine().now() + early(rng));
    } else {
      campaign.run_through_first_line(milliseconds(30));
      campaign.run_until(campaign.machine().now() + later(rng));
    }
    const auto in = campaign.machine().symbols().containing(campaign.machine().reg(15));
    ++instants[in ? in->name : "elsewhere"];
    campaign.board().reset(ResetCause::External);
  }
  campaign.run_until(campaign.machine().now() + milliseconds(25));  // the line after the last
  campaign.print_figures();
  for (const auto& [function, n] : instants) figure(fmt::format("resets in {}", function), n);
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  campaign.expect_sound();
  EXPECT_EQ(campaign.resets(ResetCause::Watchdog), 0u);
}

TEST(Resets, ByTheWatchdogOfAnImageThatFeedsItTooLate) {
  const std::uint64_t count = sized<std::uint64_t>(100, 1'000);
  ResetCampaign campaign(watchdog_reset_image());
  const HostClock host;
  const Tick deadline = campaign.machine().now() + count * milliseconds(500);
  while (campaign.resets(ResetCause::Watchdog) < count && campaign.machine().now() < deadline &&
         !testing::Test::HasFailure()) {
    campaign.run_until(campaign.machine().now() + milliseconds(10));
  }
  campaign.run_until(campaign.machine().now() + milliseconds(25));
  campaign.print_figures();
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  EXPECT_GE(campaign.resets(ResetCause::Watchdog), count);
  EXPECT_EQ(campaign.resets(ResetCause::External), 0u);
  campaign.expect_sound();
}

}  // namespace
}  // namespace velmor::reliability
