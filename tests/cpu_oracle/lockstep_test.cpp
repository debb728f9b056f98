// The core against Unicorn, in lockstep: random streams of each encoding group, the state
// and SRAM compared after every step. The short form runs one seed; `make soak` (VELMOR_SOAK)
// runs many, and VELMOR_LOCKSTEP_SEED reruns one seed of either.
//
// What Unicorn 2.0.1 gets wrong or leaves out, checked against the ARMv7-M rules, and how the
// test keeps clear of it:
// - it checks no alignment: LDM/STM, LDRD/STRD and the exclusives never trap, and neither
//   does UNALIGN_TRP. Streams give those instructions aligned addresses and run with
//   UNALIGN_TRP clear (the architecture suite checks the traps);
// - its Cortex-M3 has an FPU and executes the DSP instructions of ARMv7E-M (QADD, SADD16,
//   SMLABB, PKHBT, SXTAB, SSAT16, USAT16, SEL, UMAAL and the rest), which a Cortex-M3 does not
//   have: no coprocessor, floating-point or DSP encoding is generated (the decoder oracle and
//   the architecture suite cover them), and MSR CONTROL writes no bit above SPSEL (Unicorn
//   keeps bit 2 as FPCA, a Cortex-M3 ignores it);
// - it reads MSP, PSP, PRIMASK, FAULTMASK and BASEPRI as 0 in unprivileged Thread mode and
//   cannot write CONTROL back from there: see UnicornCore;
// - it keeps all eight bits of BASEPRI, where this chip implements three: BASEPRI is compared
//   through its implemented bits, and MSR BASEPRI writes values with the others clear;
// - MSR MSP and MSR PSP keep bits 1:0 of the value, which the architecture clears: the
//   values written are word aligned;
// - YIELD stops it with UC_ERR_INSN_INVALID (a Cortex-M3 treats it as a NOP), and WFI and WFE
//   halt it: not generated;
// - it runs an IT instruction and its whole block as one step (no count stop inside a block):
//   the state is compared at the block's end, and ITSTATE after each instruction of it with
//   what ITAdvance gives;
// - its STREX passes when memory still holds the value LDREX read, where the architecture
//   tracks the address: a STREX is generated only at its LDREX's address and size, or with
//   the monitor open, and no other store comes between (both IMPLEMENTATION DEFINED).
// UNPREDICTABLE encodings (sp or pc where an encoding forbids them, an unaligned sp, and the
// like) are not generated either; each generator says which register choices it avoids.
#include "lockstep.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "generators.hpp"
#include "soak.hpp"

namespace velmor::oracle {
namespace {

std::optional<std::uint64_t> one_seed() {
  const char* v = std::getenv("VELMOR_LOCKSTEP_SEED");
  if (!v || !*v) return std::nullopt;
  return std::strtoull(v, nullptr, 0);
}

// FNV-1a: the same sequence of streams for a group on every machine and library.
std::uint64_t name_hash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char ch : name) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  return hash;
}

constexpr unsigned kStreamsPerSeed = 40;
constexpr unsigned kSoakSeeds = 50;

}  // namespace

void PrintTo(const Group& group, std::ostream* out) {
  *out << group.name;
}

namespace {

class LockstepTest : public testing::TestWithParam<Group> {};

TEST_P(LockstepTest, BothCoresAgreeAfterEveryInstruction) {
  const Group& group = GetParam();
  std::uint64_t first = 1, last = soak() ? kSoakSeeds : 1;
  if (auto seed = one_seed()) first = last = *seed;
  Lockstep lockstep;
  std::uint64_t instructions = 0, streams = 0;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    // Each group draws from its own sequence, so that a new group changes no other's streams.
    Random random(seed * 1000003 + name_hash(group.name));
    for (unsigned n = 0; n < kStreamsPerSeed; ++n) {
      const StreamSetup setup = random_setup(random, generate(group, random));
      const LockstepResult result = lockstep.run(setup, group.ends_in_fault);
      instructions += result.instructions;
      ++streams;
      ASSERT_TRUE(result.mismatch.empty())
          << group.name << ", seed " << seed << ", stream " << n << " (rerun with "
          << "VELMOR_LOCKSTEP_SEED=" << seed << "):\n"
          << result.mismatch;
    }
  }
  std::cout << "lockstep " << group.name << ": seeds " << first << "-" << last << ", " << streams
            << " streams, " << instructions << " instructions, all in agreement" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Groups, LockstepTest, testing::ValuesIn(groups()),
                         [](const testing::TestParamInfo<Group>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmor::oracle
