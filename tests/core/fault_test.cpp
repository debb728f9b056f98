// Faults escalate to HardFault; a core left in a handler's endless loop is reported.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

std::uint32_t scs_word(Machine& m, std::uint32_t address) {
  std::uint32_t value = 0;
  EXPECT_TRUE(m.read_memory(address, &value, 4));
  return value;
}

TEST_F(ProbeTest, LoadFromUnmappedAddressEndsInHardFault) {
  EXPECT_THROW(call_function(machine, "load_unmapped"), std::runtime_error);
  auto lock = machine.lockup();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->handler, "HardFault_Handler");
  EXPECT_NE(lock->cause.find("read of 0x50000000"), std::string::npos) << lock->cause;
  EXPECT_EQ(machine.reg(16) & 0x1FF, 3u);
  // The fault status registers tell the same: a precise bus error at that address, forced.
  EXPECT_EQ(scs_word(machine, 0xE000ED28) & 0x8200, 0x8200u);
  EXPECT_EQ(scs_word(machine, 0xE000ED38), 0x50000000u);
  EXPECT_EQ(scs_word(machine, 0xE000ED2C), 1u << 30);
  // The frame's return address is the faulting load.
  std::uint32_t stacked_pc = 0;
  machine.read_memory(machine.reg(13) + 24, &stacked_pc, 4);
  EXPECT_EQ(stacked_pc, address_of("load_unmapped") + 4);
}

// With its enable bit set in SHCSR, a fault goes to its own handler instead of HardFault.
TEST_F(ProbeTest, EnabledConfigurableFaultIsTakenByItsOwnHandler) {
  constexpr std::uint32_t kMemManageOn = 1u << 16, kBusFaultOn = 1u << 17, kUsageFaultOn = 1u << 18;
  struct Case {
    const char* what;
    const char* function;
    std::uint32_t target;  // for branch_to
    std::uint32_t shcsr;
    const char* handler;
    int exception;
    std::uint32_t cfsr;
  };
  for (auto c : {
           Case{"load bus error", "load_unmapped", 0, kBusFaultOn, "BusFault_Handler", 5, 0x8200},
           Case{"undefined", "undefined_instruction", 0, kUsageFaultOn, "UsageFault_Handler", 6,
                1u << 16},
           Case{"not enabled", "load_unmapped", 0, kUsageFaultOn, "HardFault_Handler", 3, 0x8200},
           // IBUSERR: nothing answers the fetch.
           Case{"fetch bus error", "branch_to", 0x30000001, kBusFaultOn | kUsageFaultOn,
                "BusFault_Handler", 5, 1u << 8},
           // IACCVIOL: the peripheral region is execute-never.
           Case{"fetch execute-never", "branch_to", 0x40001001, kMemManageOn | kUsageFaultOn,
                "MemManage_Handler", 4, 1u << 0},
           // INVSTATE: bit 0 clear asks for ARM state.
           Case{"ARM state", "branch_to", 0x00000100, kUsageFaultOn, "UsageFault_Handler", 6,
                1u << 17},
       }) {
    SCOPED_TRACE(c.what);
    machine.reset();
    call_function(machine, "write32", {0xE000ED24, c.shcsr});
    EXPECT_THROW(call_function(machine, c.function, {c.target}), std::runtime_error);
    auto lock = machine.lockup();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->handler, c.handler);
    EXPECT_EQ(machine.reg(16) & 0x1FF, static_cast<std::uint32_t>(c.exception));
    EXPECT_EQ(scs_word(machine, 0xE000ED28) & c.cfsr, c.cfsr);
    EXPECT_EQ(scs_word(machine, 0xE000ED2C), c.exception == 3 ? 1u << 30 : 0u) << "HFSR FORCED";
  }
}

// A zero divisor gives 0, unless CCR.DIV_0_TRP makes it a UsageFault on the divide itself.
TEST_F(ProbeTest, DivisionByZeroGivesZeroOrTrapsWithDiv0Trp) {
  for (const char* divide : {"divide_unsigned", "divide_signed"}) {
    SCOPED_TRACE(divide);
    machine.reset();
    EXPECT_EQ(call_function(machine, divide, {7, 0}).r0, 0u);
    call_function(machine, "write32", {0xE000ED14, 0x210});  // STKALIGN, DIV_0_TRP
    EXPECT_EQ(call_function(machine, divide, {7, 2}).r0, 3u);
    EXPECT_THROW(call_function(machine, divide, {7, 0}), std::runtime_error);
    auto lock = machine.lockup();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->handler, "HardFault_Handler");
    EXPECT_NE(lock->cause.find("division by zero"), std::string::npos) << lock->cause;
    EXPECT_EQ(scs_word(machine, 0xE000ED28), 1u << 25) << "CFSR DIVBYZERO";
    std::uint32_t stacked_pc = 0;
    machine.read_memory(machine.reg(13) + 24, &stacked_pc, 4);
    EXPECT_EQ(stacked_pc, address_of(divide)) << "the divide did not complete";
  }
}

struct LockupCase {
  const char* name;
  std::vector<std::uint32_t> call;  // function arguments: what provokes it
  const char* function;
  const char* handler;
  const char* cause;
};

class LockupTest : public ProbeTest, public ::testing::WithParamInterface<LockupCase> {};

TEST_P(LockupTest, NamesTheHandlerAndTheCause) {
  const auto& c = GetParam();
  if (std::string(c.function) == "write32") {
    // Enable the interrupt first, then pend it through ISPR.
    call_function(machine, "enable_irq", {c.call[0]});
    EXPECT_THROW(call_function(machine, "write32", {0xE000E200, 1u << c.call[0]}),
                 std::runtime_error);
  } else {
    EXPECT_THROW(call_function(machine, c.function), std::runtime_error);
  }
  auto lock = machine.lockup();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->handler, c.handler);
  EXPECT_NE(lock->cause.find(c.cause), std::string::npos) << lock->cause;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LockupTest,
    ::testing::Values(
        LockupCase{"UndefinedInstruction",
                   {},
                   "undefined_instruction",
                   "HardFault_Handler",
                   "undefined instruction"},
        LockupCase{
            "InterruptInDefaultHandler", {5}, "write32", "Default_Handler", "IRQ 5 has no handler"},
        LockupCase{
            "InterruptWithoutVector", {3}, "write32", "HardFault_Handler", "IRQ 3 has no handler"}),
    [](const auto& info) { return std::string(info.param.name); });

// With FAULTMASK set nothing can take a fault: the core locks up, in Thread mode here.
TEST_F(ProbeTest, FaultWithFaultmaskSetLocksUpAndNamesTheMode) {
  const std::uint16_t code[] = {0xB671 /* cpsid f */, 0xDE00 /* udf #0 */};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(15, 0x20001800);
  EXPECT_EQ(machine.run_instructions(100), StopReason::Locked);
  auto lock = machine.lockup();
  ASSERT_TRUE(lock);
  EXPECT_NE(lock->cause.find("undefined instruction at pc 0x20001802 in Thread mode"),
            std::string::npos)
      << lock->cause;
}

TEST_F(ProbeTest, ThreadModeIdleLoopIsNotALockup) {
  EXPECT_EQ(machine.run_until(100'000), StopReason::Deadline);
  EXPECT_FALSE(machine.lockup());
  EXPECT_EQ(machine.now(), 100'000u);
}

TEST_F(ProbeTest, LockedCoreStillLetsTimePassToTheDeadline) {
  EXPECT_THROW(call_function(machine, "load_unmapped"), std::runtime_error);
  std::uint32_t pc = machine.reg(15);
  EXPECT_EQ(machine.run_until(machine.now() + 50'000), StopReason::Deadline);
  EXPECT_EQ(machine.reg(15), pc);
  EXPECT_TRUE(machine.lockup());
}

}  // namespace
}  // namespace velmor::testing
