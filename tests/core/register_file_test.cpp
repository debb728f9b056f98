// The register-file board maps every peripheral of the register map, names its registers in
// the trace and holds what the firmware wrote.
#include "harness/register_file.hpp"

#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

TEST(RegisterFileBoard, HoldsResetValuesPresetsAndWritesByName) {
  RegisterFileBoard board;
  board.machine().load_elf(kProbeElf);
  board.machine().reset();
  for (const auto& p : regmap::peripherals()) {
    for (const auto& r : p.registers) {
      ASSERT_EQ(board.value(p.name, r.name), r.reset) << p.name << "." << r.name;
    }
  }
  const auto* gp1 = regmap::find_peripheral("GP1");
  ASSERT_TRUE(gp1);
  const auto* con = regmap::find_register(*gp1, "GPCON");
  ASSERT_TRUE(con);
  board.preset("GP1", "GPCON", 0x1234);
  auto read = call_function(board.machine(), "read16", {gp1->base + con->offset});
  EXPECT_EQ(read.r0, 0x1234u);
  ASSERT_EQ(read.trace.size(), 1u);
  EXPECT_EQ(read.trace[0].peripheral, "GP1");
  EXPECT_EQ(read.trace[0].reg, "GPCON");
  call_function(board.machine(), "write16", {gp1->base + con->offset, 0xAA00});
  EXPECT_EQ(board.value("GP1", "GPCON"), 0xAA00u);
  EXPECT_THROW(board.value("GP1", "NOPE"), std::out_of_range);
  EXPECT_THROW(board.preset("GP9", "GPCON", 0), std::out_of_range);
}

}  // namespace
}  // namespace velmor::testing
