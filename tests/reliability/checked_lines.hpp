// The shipped firmware on a noisy ramp that crosses the whole range over the run, with every
// report line, decoded from the TX pin by the test's own receiver, compared in order with the
// code the converter delivered for its conversion. The long run and the receive-traffic
// campaign are this, with and without traffic on RX.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

#include "reliability/tx_decoder.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {

class CheckedLines {
 public:
  static constexpr unsigned kBaud = 9600;
  static constexpr Tick kLineTime = milliseconds(20);  // 19 characters and a conversion, rounded up

  CheckedLines(systest::FirmwareOnBoard& fw, std::uint64_t lines, std::uint64_t seed);

  // Runs until the lines have come or their time (and 100 ms more) has passed.
  ::testing::AssertionResult run();

  const std::string& input() const { return input_; }
  std::uint64_t checked() const { return checked_; }
  std::uint64_t damaged() const { return damaged_; }
  std::uint64_t bytes_lost_or_altered() const { return bytes_lost_or_altered_; }
  // "line N: got for want", of the first damaged line; "" while none is.
  const std::string& first_damaged() const { return first_damaged_; }
  const TxDecoder& decoder() const { return decoder_; }

 private:
  systest::FirmwareOnBoard& fw_;
  std::uint64_t lines_;
  std::string input_;
  std::deque<std::uint32_t> delivered_;  // read out of the converter, not yet on the line
  TxDecoder decoder_;
  std::uint64_t checked_ = 0, damaged_ = 0, bytes_lost_or_altered_ = 0;
  std::string first_damaged_;
};

}  // namespace velmor::reliability
