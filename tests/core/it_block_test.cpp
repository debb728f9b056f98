// An interrupt may come between any two instructions, also inside an IT block: the block's
// state goes into the frame, the handler runs without it, and the block resumes correctly.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

constexpr std::uint32_t kItBits = 0x0600FC00;

struct ItCase {
  std::uint32_t input;
  std::uint32_t result;
};

class ItBlockTest : public ::testing::TestWithParam<ItCase> {};

TEST_P(ItBlockTest, InterruptAtEveryInstructionLeavesTheBlockCorrect) {
  int inside_block = 0;
  Machine machine;
  ProbeDevice probe(machine.scheduler(), machine);
  machine.map_device(kProbePeripheral, probe);
  for (Tick delay = 0; delay < 25; ++delay) {  // before each of its 25 instructions
    machine.load_elf(kProbeElf);               // RAM cleared: the handler's records start from zero
    machine.reset();
    call_function(machine, "enable_irq", {0});
    probe.raise_at(machine.now() + delay, 0);
    auto result = call_function(machine, "it_sequence", {GetParam().input});
    EXPECT_EQ(result.r0, GetParam().result) << "interrupt before instruction " << delay;
    std::uint32_t count = read_global(machine, "irq_count", 4);
    EXPECT_EQ(count, 1u) << "handler ran once, whole, at delay " << delay;
    std::uint32_t stacked_xpsr = 0;
    machine.read_memory(machine.symbols().find("frame_copy")->address + 28, &stacked_xpsr, 4);
    if (stacked_xpsr & kItBits) ++inside_block;
    EXPECT_EQ(machine.reg(16) & kItBits, 0u);
  }
  // Eight instructions of the sequence sit inside IT blocks (4 + 2 + 2).
  EXPECT_EQ(inside_block, 8);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ItBlockTest,
                         ::testing::Values(ItCase{1, 0x00100401}, ItCase{0, 0x25030810}));

TEST(ItBlock, ConditionFailedInstructionsCountAsInstructions) {
  Machine machine;
  machine.load_elf(kProbeElf);
  machine.reset();
  // 25 instructions whatever the conditions say.
  for (std::uint32_t input : {0u, 1u}) {
    EXPECT_EQ(call_function(machine, "it_sequence", {input}).instructions, 25u);
  }
}

// A breakpoint on any instruction of a block stops there, before it, with the instructions
// before it counted; resumed, the block finishes with the result it gives without a stop.
TEST(ItBlock, BreakpointInsideABlockStopsOnItsInstruction) {
  Machine machine;
  machine.load_elf(kProbeElf);
  machine.reset();
  const std::uint32_t start = machine.symbols().find("it_sequence")->address;
  // The instructions of the first block, after the ITETE seven instructions in.
  std::vector<std::uint32_t> inside;
  std::uint32_t at = start;
  for (int n = 0; n < 12; ++n) {
    std::uint16_t hw = 0;
    machine.read_memory(at, &hw, 2);
    if (n >= 8) inside.push_back(at);
    at += (hw & 0xF800) >= 0xE800 ? 4 : 2;
  }
  for (std::size_t k = 0; k < inside.size(); ++k) {
    for (std::uint32_t input : {0u, 1u}) {
      machine.reset();
      machine.set_reg(0, input);
      machine.set_reg(14, kReturnSentinel | 1);
      machine.set_call_return(kReturnSentinel);
      machine.set_reg(15, start);
      const std::uint64_t before = machine.instructions();
      machine.add_breakpoint(inside[k]);
      ASSERT_EQ(machine.run_instructions(100), StopReason::Breakpoint) << "instruction " << k;
      EXPECT_EQ(machine.reg(15), inside[k]);
      EXPECT_EQ(machine.instructions() - before, 8 + k);
      machine.remove_breakpoint(inside[k]);
      ASSERT_EQ(machine.run_instructions(100), StopReason::Returned);
      EXPECT_EQ(machine.reg(0), input ? 0x00100401u : 0x25030810u);
      EXPECT_EQ(machine.instructions() - before, 25u);
    }
  }
}

}  // namespace
}  // namespace velmor::testing
