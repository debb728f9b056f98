// Counting for coverage and profiles: blocks are counted a run at a time and their counts added
// in later, so a change of their code or of the tick cost in between must not lose or
// misplace any.
#include "core/probe_fixture.hpp"

namespace velmor::testing {
namespace {

constexpr std::uint32_t kRoutine = 0x20001800;

class ExecutionRecordTest : public ProbeTest {
 protected:
  void run_routine() {
    machine.set_reg(14, kReturnSentinel | 1);
    machine.set_call_return(kReturnSentinel);
    machine.set_reg(15, kRoutine);
    ASSERT_EQ(machine.run_instructions(10), StopReason::Returned);
  }
  void write_routine(std::initializer_list<std::uint16_t> code) {
    const std::vector<std::uint16_t> halfwords(code);
    ASSERT_TRUE(machine.write_memory(kRoutine, halfwords.data(), 2 * halfwords.size()));
  }
};

TEST_F(ExecutionRecordTest, CountsSurviveAChangeOfTheCodeAndOfTheTickCost) {
  machine.record_execution();
  write_routine({0x2001, 0x4770});  // movs r0, #1; bx lr
  for (int n = 0; n < 3; ++n) run_routine();
  machine.set_ticks_per_instruction(3);
  run_routine();
  // The same address and length, other instructions: movw r0, #2; bx lr.
  write_routine({0xF240, 0x0002, 0x4770});
  for (int n = 0; n < 2; ++n) run_routine();

  const ExecutionRecord r = *machine.execution_record();
  struct Expected {
    std::uint32_t address;
    std::uint64_t executed;
    Tick ticks;
  };
  for (const Expected& e : {Expected{kRoutine, 6, 3 * 1 + 1 * 3 + 2 * 3},
                            Expected{kRoutine + 2, 4, 3 * 1 + 1 * 3},  // the first bx lr
                            Expected{kRoutine + 4, 2, 2 * 3}}) {     // the second
    SCOPED_TRACE(e.address);
    ASSERT_TRUE(r.addresses.contains(e.address));
    EXPECT_EQ(r.addresses.at(e.address).executed, e.executed);
    EXPECT_EQ(r.addresses.at(e.address).ticks, e.ticks);
  }
  EXPECT_EQ(r.addresses.size(), 3u);
  EXPECT_EQ(r.instructions, 12u);
  EXPECT_EQ(r.ticks, Tick{24});
}

}  // namespace
}  // namespace velmor::testing
