// The shipped firmware image running on the emulated board, with the few moves a system test
// makes: run to the entry of a firmware function, take the bus trace, read the terminal.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.hpp"
#include "core/time.hpp"

namespace velmor::systest {

// One report line as the firmware sends it for `data`.
std::string report_line(std::uint32_t data);

// The codes of the complete, well-formed report lines of a terminal's text, in order; a
// line that is not a report line gives std::nullopt in its place.
std::vector<std::optional<std::uint32_t>> parse_report_lines(std::string_view text);

// The codes of the conversions whose result the firmware clocked out, in order: a conversion
// started by a rising edge of P1.3 and followed, once P1.3 is low again, by serial clocks.
// Bring-up and the end of every read raise P1.3 too; nobody reads those conversions.
class ReadConversions {
 public:
  explicit ReadConversions(Board& board);
  ~ReadConversions();
  const std::vector<std::uint32_t>& codes() const { return codes_; }

 private:
  Board& board_;
  int watch_ = 0;
  std::optional<std::uint32_t> pending_;
  std::vector<std::uint32_t> codes_;
};

class FirmwareOnBoard {
 public:
  // Loads the image and applies a power-on reset; the bus trace is recorded from then on.
  explicit FirmwareOnBoard(const std::string& image);
  FirmwareOnBoard();

  Board& board() { return board_; }
  Machine& machine() { return board_.machine(); }

  // Runs until the core is about to execute the first instruction of `function`. Fails, with
  // where the core stands and why, when that does not happen within `budget` ticks.
  [[nodiscard]] testing::AssertionResult run_to(std::string_view function,
                                                Tick budget = milliseconds(200));
  // Runs for a stretch of simulated time.
  void run_for(Tick duration);
  // Runs until the terminal has received `count` line feeds in all.
  [[nodiscard]] testing::AssertionResult run_until_lines(std::size_t count,
                                                         Tick budget = milliseconds(500));

  // The bus accesses since the last call (or since loading), and a fresh start of the record.
  std::vector<BusAccess> take_trace();

  std::uint32_t global(std::string_view name, unsigned width);

  // "pc at SendString()+0x1a", with the handler and cause of a lock-up.
  std::string where();

 private:
  Board board_;
};

}  // namespace velmor::systest
