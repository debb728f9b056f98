// --exact runs a second board without fast-forward beside the run; it must notice when the two
// part and say where. Here the second board gets another converter input, so the lines differ.
#include "cli/exact_check.hpp"

#include <gtest/gtest.h>

#include "process.hpp"

namespace velmor::cli {
namespace {

constexpr double kVref = 5.0;

TEST(ExactCheck, FollowsAnEqualRunAndNamesWhereADifferentOneParts) {
  for (const char* input : {"const:0x3FFFF", "const:0x00001"}) {
    Board run;
    run.load_firmware(test::kFirmware);
    run.converter().set_vref(kVref);
    run.converter().set_input(parse_input_source("const:0x3FFFF", kVref, 1));
    std::uint64_t bytes = 0;
    run.terminal().on_byte([&](std::uint8_t, Tick) { ++bytes; });
    ExactCheck exact(test::kFirmware, parse_input_source(input, kVref, 1), kVref, std::nullopt, {});
    std::optional<std::string> apart;
    for (int slice = 0; slice < 20 && !apart; ++slice) {
      run.machine().run_until(run.machine().now() + milliseconds(10));
      apart = exact.follow(run.machine(), bytes);
    }
    if (std::string(input) == "const:0x3FFFF") {
      EXPECT_FALSE(apart) << *apart;
    } else {
      ASSERT_TRUE(apart);
      EXPECT_NE(apart->find("--exact: "), std::string::npos) << *apart;
      EXPECT_NE(apart->find(" s (tick "), std::string::npos) << *apart;
    }
  }
}

TEST(ExactCheck, AGoodRunEndsAsWithoutIt) {
  const auto plain = test::run_sim({test::kFirmware, "--lines", "3", "--reset-at", "50ms", "-q"});
  const auto checked =
      test::run_sim({test::kFirmware, "--lines", "3", "--reset-at", "50ms", "--exact", "-q"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.out, plain.out);
  EXPECT_EQ(checked.err, "");
}

}  // namespace
}  // namespace velmor::cli
