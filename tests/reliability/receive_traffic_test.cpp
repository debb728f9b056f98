// Receive traffic over a long run: bytes arrive on RX (P0.1) at random instants — single keys,
// bursts at full line rate, bytes with a low stop bit, bytes in another format, and breaks —
// while the firmware reports. Nothing received is used, and every report line, decoded from
// the TX pin, stays whole with its conversion's code.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "reliability/campaign.hpp"
#include "reliability/checked_lines.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {
namespace {

using systest::FirmwareOnBoard;

constexpr unsigned kBaud = CheckedLines::kBaud;
constexpr Tick kFrame = 16'000'000 * 10 / kBaud;  // one 8N1 frame, in ticks
constexpr SerialFormat k8N1{kBaud, 8, 'N', 1};

struct Injected {
  std::uint64_t bytes = 0, keys = 0, bursts = 0, framing = 0, other_format = 0, breaks = 0;
};

// Sends random traffic through the board's terminal on P0.1, one injection at a time with
// exponentially distributed gaps; a break holds the line low for 2 to 5 frames.
class RxTraffic {
 public:
  RxTraffic(Board& board, double mean_gap_seconds, std::uint64_t seed)
      : board_(board), rng_(seed), gap_(1.0 / mean_gap_seconds) {
    schedule_next();
  }
  const Injected& injected() const { return injected_; }

 private:
  Scheduler& scheduler() { return board_.machine().scheduler(); }

  void schedule_next() {
    const auto gap = static_cast<Tick>(gap_(rng_) * kOscillatorHz);
    scheduler().schedule_at(scheduler().now() + std::max<Tick>(gap, 1), [this] { inject(); });
  }

  void inject() {
    SerialTerminal& t = board_.terminal();
    if (t.sending() || breaking_) return schedule_next();  // one at a time on the line
    const auto byte = static_cast<std::uint8_t>(rng_());
    switch (rng_() % 5) {
      case 0:
        t.set_format(k8N1);
        t.send(byte);
        ++injected_.keys;
        ++injected_.bytes;
        break;
      case 1: {
        t.set_format(k8N1);
        const auto n = 2 + rng_() % 31;
        for (std::uint64_t k = 0; k < n; ++k) t.send(static_cast<std::uint8_t>(rng_()));
        ++injected_.bursts;
        injected_.bytes += n;
        break;
      }
      case 2: {
        // Even parity over an even count of ones: a 0 where the chip expects its stop bit.
        t.set_format({kBaud, 8, 'E', 1});
        const auto even = static_cast<std::uint8_t>(byte ^ (std::popcount(byte) & 1));
        t.send(even);
        ++injected_.framing;
        ++injected_.bytes;
        break;
      }
      case 3:
        t.set_format({kBaud, 7, 'O', 2});
        t.send(byte & 0x7F);
        ++injected_.other_format;
        ++injected_.bytes;
        break;
      default:
        breaking_ = true;
        board_.pins().drive_external(SerialTerminal::kChipRx, false);
        scheduler().schedule_at(scheduler().now() + kFrame * (2 + rng_() % 4), [this] {
          board_.pins().drive_external(SerialTerminal::kChipRx, true);
          breaking_ = false;
        });
        ++injected_.breaks;
        break;
    }
    schedule_next();
  }

  Board& board_;
  std::mt19937_64 rng_;
  std::exponential_distribution<double> gap_;
  Injected injected_;
  bool breaking_ = false;
};

TEST(ReceiveTraffic, RandomKeysBurstsErrorsAndBreaksOnRxDamageNoReportLine) {
  const std::uint64_t lines = sized<std::uint64_t>(2'000, 100'000);
  FirmwareOnBoard fw;
  Board& board = fw.board();
  CheckedLines run(fw, lines, 23);
  RxTraffic rx(board, 0.02, 5);  // an injection every 20 ms on average: one a line

  const HostClock host;
  ASSERT_TRUE(run.run());

  const Injected& in = rx.injected();
  figure("bytes injected on RX", in.bytes);
  figure("single keys", in.keys);
  figure("bursts at full line rate", in.bursts);
  figure("bytes with a low stop bit", in.framing);
  figure("bytes in 7O2", in.other_format);
  figure("breaks", in.breaks);
  figure("lines checked", run.checked());
  figure("lines damaged", run.damaged());
  figure("simulated time", fmt::format("{:.1f} s", ticks_to_seconds(fw.machine().now())));
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  EXPECT_GE(run.checked(), lines) << fw.where();
  EXPECT_EQ(run.damaged(), 0u) << run.first_damaged();
  EXPECT_GT(in.keys * in.bursts * in.framing * in.other_format * in.breaks, 0u);
}

}  // namespace
}  // namespace velmor::reliability
