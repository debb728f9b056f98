// The peripheral bus: width checks against the register map, NVIC enables, bit-band alias.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

// Each byte of the peripheral region takes 32 bytes of alias space, one word per bit. The address
// may point at any byte and the bit may run past 7: alias(0x40000001, 2) and alias(0x40000000, 10)
// both give 0x42000028.
constexpr std::uint32_t alias(std::uint32_t address, unsigned bit) {
  return 0x42000000 + (address - 0x40000000) * 32 + bit * 4;
}

struct WidthCase {
  const char* function;
  std::uint32_t address;
  // False means the access faults: the call throws and the machine ends locked up in the HardFault
  // handler.
  bool answers;
};

class WidthTest : public ProbeTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, OnlyTheRegistersOwnWidthAtItsOffsetAnswers) {
  const auto& c = GetParam();
  if (c.answers) {
    EXPECT_NO_THROW(call_function(machine, c.function, {c.address}));
  } else {
    EXPECT_THROW(call_function(machine, c.function, {c.address}), std::runtime_error);
    // Checked with ASSERT because the next line dereferences the lockup record.
    ASSERT_TRUE(machine.lockup());
    EXPECT_EQ(machine.lockup()->handler, "HardFault_Handler");
  }
}

// The probe's 0x8 answers a halfword but not a word, and 0xA a byte, so width is judged per
// register. The NVIC shows the same: the enable word at 0xE000E100 refuses a byte read, while the
// priority byte at 0xE000E411 takes one. The last case is a store into the code region, which is
// refused too.
INSTANTIATE_TEST_SUITE_P(
    Accesses, WidthTest,
    ::testing::Values(
        WidthCase{"read32", kProbeBase + 0x0, true}, WidthCase{"read16", kProbeBase + 0x8, true},
        WidthCase{"read8", kProbeBase + 0xA, true}, WidthCase{"read16", kProbeBase + 0x0, false},
        WidthCase{"read32", kProbeBase + 0x8, false}, WidthCase{"read8", kProbeBase + 0x9, false},
        WidthCase{"read32", kProbeBase + 0x18, false}, WidthCase{"read32", 0x40003000, false},
        WidthCase{"read8", 0xE000E100, false}, WidthCase{"read8", 0xE000E411, true},
        WidthCase{"read32", 0xE000ED00, true}, WidthCase{"write32", 0x00000100, false}));

TEST_F(ProbeTest, TraceNamesEachDeviceAccess) {
  auto result = call_function(machine, "write16", {kProbeBase + 0x8, 0xBEEF});
  // One entry for the whole call: instruction fetches are not traced.
  ASSERT_EQ(result.trace.size(), 1u);
  const auto& a = result.trace[0];
  EXPECT_EQ(a.address, kProbeBase + 0x8);
  EXPECT_EQ(a.width, 2);
  EXPECT_TRUE(a.write);
  EXPECT_EQ(a.value, 0xBEEFu);
  EXPECT_EQ(a.peripheral, "PROBE");
  EXPECT_EQ(a.reg, "HALF");
  // The store is the function's first instruction, so its pc equals the function's address.
  EXPECT_EQ(a.pc, address_of("write16"));
  EXPECT_EQ(probe.value(0x8), 0xBEEFu);
}

TEST_F(ProbeTest, EnableIrqIsOneWriteOfItsBitToItsIserWord) {
  // The two numbers fall in different enable words: 17 is bit 17 of the word at 0xE000E100, while
  // 33 / 32 * 4 = 4 leads to bit 1 of the word at 0xE000E104.
  for (std::uint32_t irq : {17u, 33u}) {
    auto result = call_function(machine, "enable_irq", {irq});
    ASSERT_EQ(result.trace.size(), 1u);
    const auto& a = result.trace[0];
    EXPECT_EQ(a.address, 0xE000E100 + irq / 32 * 4);
    EXPECT_EQ(a.value, 1u << (irq % 32));
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.peripheral, "NVIC");
  }
  EXPECT_EQ(call_function(machine, "read32", {0xE000E100}).r0, 1u << 17);
  EXPECT_EQ(call_function(machine, "read32", {0xE000E104}).r0, 1u << 1);
  // Writing zeros changes nothing; ICER clears exactly the bit written.
  call_function(machine, "write32", {0xE000E100, 0});
  call_function(machine, "write32", {0xE000E180, 1u << 17});
  EXPECT_EQ(call_function(machine, "read32", {0xE000E100}).r0, 0u);
  // IRQ 33 lives in the other word, so clearing IRQ 17 must leave it enabled.
  EXPECT_EQ(call_function(machine, "read32", {0xE000E104}).r0, 1u << 1);
}

struct BitbandCase {
  std::uint32_t offset;  // register in the probe device
  unsigned bit;
  // Only bit 0 of this value reaches the register: writing 3 to bit 15 turns 0x1234 into 0x9234,
  // just as writing 1 would.
  std::uint32_t written;
  std::uint32_t before, after;
};

class BitbandTest : public ProbeTest, public ::testing::WithParamInterface<BitbandCase> {};

TEST_P(BitbandTest, WordWriteChangesOneBitInOneReadModifyWrite) {
  const auto& c = GetParam();
  probe.set(c.offset, c.before);
  // The counters run on, so they are sampled after the register is prepared and compared as
  // differences around the one call.
  int reads = probe.reads, writes = probe.writes;
  auto result = call_function(machine, "write32", {alias(kProbeBase + c.offset, c.bit), c.written});
  EXPECT_EQ(probe.value(c.offset), c.after);
  EXPECT_EQ(probe.reads - reads, 1);
  EXPECT_EQ(probe.writes - writes, 1);
  // One alias store leaves three entries in order: the access to the alias itself, then the read
  // and the write of the register behind it.
  ASSERT_EQ(result.trace.size(), 3u);
  EXPECT_TRUE(result.trace[0].bitband);
  EXPECT_FALSE(result.trace[0].from_alias);
  EXPECT_EQ(result.trace[0].address, alias(kProbeBase + c.offset, c.bit));
  // The alias entry is named after the register and the bit, such as HALF.4 for bit 4 of the
  // register at 0x8.
  EXPECT_EQ(result.trace[0].reg, std::string(result.trace[1].reg) + "." + std::to_string(c.bit));
  EXPECT_TRUE(result.trace[1].from_alias && !result.trace[1].write);
  EXPECT_TRUE(result.trace[2].from_alias && result.trace[2].write);
  EXPECT_EQ(result.trace[2].value, c.after);
  // Reading the alias gives the bit alone.
  EXPECT_EQ(call_function(machine, "read32", {alias(kProbeBase + c.offset, c.bit)}).r0,
            c.written & 1);
}

// The registers behind the alias differ in width, so the inner read and write must use the
// register's own width although the alias is accessed as a word.
INSTANTIATE_TEST_SUITE_P(Bits, BitbandTest,
                         ::testing::Values(BitbandCase{0x8, 0, 1, 0x1234, 0x1235},
                                           BitbandCase{0x8, 4, 0, 0x1234, 0x1224},
                                           BitbandCase{0x8, 9, 0, 0x1234, 0x1034},
                                           BitbandCase{0x8, 15, 3, 0x1234, 0x9234},
                                           BitbandCase{0xA, 7, 1, 0x5A, 0xDA},
                                           BitbandCase{0xC, 31, 1, 0, 0x80000000}));

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, ByteAndHalfwordAliasAccessesReachTheSameBit) {
  std::uint32_t bit9 = 0x42000000 + (kProbeBase + 0x8 - 0x40000000) * 32 + 9 * 4;
  EXPECT_EQ(call_function(machine, "read8", {bit9}).r0, 1u);  // HALF resets to 0x1234
  EXPECT_EQ(call_function(machine, "read16", {bit9}).r0, 1u);
  // 0x1234 has bit 9 (0x200) set, so clearing it gives 0x1034 and the halfword write of 1 below
  // brings 0x1234 back.
  call_function(machine, "write8", {bit9, 0});
  EXPECT_EQ(probe.value(0x8), 0x1034u);
  call_function(machine, "write16", {bit9, 1});
  EXPECT_EQ(probe.value(0x8), 0x1234u);
}

TEST_F(ProbeTest, BadExcReturnFromARelocatedTableEndsInHardFault) {
  // A vector table in SRAM whose IRQ 0 handler "returns" with a reserved EXC_RETURN.
  std::uint32_t table[56];
  // Copying the table at address 0 keeps the other vectors valid, HardFault among them; just one
  // entry is replaced below.
  machine.read_memory(0, table, sizeof table);
  // At 0x20001800 the pc-relative load reads the word at 0x20001804, the last two halfwords, low
  // one first: r0 becomes 0xFFFFFFF5.
  const std::uint16_t handler[] = {0x4800 /* ldr r0, [pc, #0] */, 0x4700 /* bx r0 */, 0xFFF5,
                                   0xFFFF};
  machine.write_memory(0x20001800, handler, sizeof handler);
  // Sixteen system entries come before IRQ 0, and the set low bit of the address marks Thumb code.
  table[16] = 0x20001801;
  machine.write_memory(0x20001400, table, sizeof table);
  // The table must be in place before VTOR points at it, and VTOR must be set before the interrupt
  // arrives.
  call_function(machine, "write32", {0xE000ED08, 0x20001400});  // VTOR
  call_function(machine, "enable_irq", {0});
  // A few ticks ahead, so that the interrupt lands while compute is running.
  probe.raise_at(machine.now() + 5, 0);
  EXPECT_THROW(call_function(machine, "compute", {1000}), std::runtime_error);
  ASSERT_TRUE(machine.lockup());
  EXPECT_EQ(machine.lockup()->handler, "HardFault_Handler");
  EXPECT_NE(machine.lockup()->cause.find("bad EXC_RETURN 0xfffffff5"), std::string::npos)
      << machine.lockup()->cause;
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, SramBitbandAliasReachesOneBitOfSram) {
  constexpr std::uint32_t kWord = 0x20001C00;
  // Hides the peripheral helper of the same name: same arithmetic, but from the SRAM base and its
  // own alias region.
  auto alias = [](std::uint32_t address, unsigned bit) {
    return 0x22000000 + (address - 0x20000000) * 32 + bit * 4;
  };
  const std::uint32_t initial = 0x12345678;
  machine.write_memory(kWord, &initial, 4);
  auto result = call_function(machine, "write32", {alias(kWord, 0), 1});
  call_function(machine, "write32", {alias(kWord, 3), 2});  // only bit 0 of the value counts
  // Byte 2 of the little-endian word is 0x34, and setting its bit 7 makes it 0xB4. In the low
  // byte, 0x78 became 0x79 by bit 0, then 0x71 when bit 3 was cleared by the value 2. Together
  // that is 0x12B45671.
  call_function(machine, "write32", {alias(kWord + 2, 7), 1});
  std::uint32_t word = 0;
  machine.read_memory(kWord, &word, 4);
  EXPECT_EQ(word, 0x12B45671u);
  EXPECT_EQ(call_function(machine, "read32", {alias(kWord, 4)}).r0, 1u);
  EXPECT_EQ(call_function(machine, "read32", {alias(kWord, 8)}).r0, 0u);
  EXPECT_EQ(call_function(machine, "read8", {alias(kWord + 3, 4)}).r0, 1u);
  std::uint32_t seen = 0;
  ASSERT_TRUE(machine.read_memory(alias(kWord, 6), &seen, 4)) << "as a debugger reads it";
  EXPECT_EQ(seen, 1u);
  // Unlike the peripheral alias, an SRAM alias store leaves a single entry: the read and write of
  // the word behind it are not traced.
  ASSERT_EQ(result.trace.size(), 1u);
  EXPECT_TRUE(result.trace[0].bitband && result.trace[0].write);
  EXPECT_EQ(result.trace[0].address, alias(kWord, 0));
  // Past the end of SRAM nothing answers.
  EXPECT_THROW(call_function(machine, "read32", {alias(kSramBase + kSramSize, 0)}),
               std::runtime_error);
  ASSERT_TRUE(machine.lockup());
  EXPECT_EQ(machine.lockup()->handler, "HardFault_Handler");
}

}  // namespace
}  // namespace velmor::testing
