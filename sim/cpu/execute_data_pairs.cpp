// The commonest pairs of data-processing instructions in compiled code (64-bit additions,
// register moves, a sum then its compare), as one entry: both run in turn, then the entry after
// the second. Saves a dispatch a pair.
#include <array>
#include <utility>

#include "cpu/alu.hpp"
#include "cpu/execute.hpp"

namespace velmor::cpu {
namespace {

using namespace data_processing;

using Operation = void (*)(CoreState&, const Entry&);

// The operations that pair, each with the decoded form it runs.
struct Pairable {
  Operation run;
  Op op;
  bool sets_flags;
  bool plain;  // a register operand without a shift (or, for an immediate, no carry out)
};

constexpr Pairable kPairable[] = {
    {on_register<Alu::Mov, false, Operand::Plain>, Op::MovReg, false, true},
    {on_register<Alu::Add, true, Operand::Plain>, Op::AddReg, true, true},
    {on_register<Alu::Add, false, Operand::Plain>, Op::AddReg, false, true},
    {on_register<Alu::Adc, false, Operand::Plain>, Op::AdcReg, false, true},
    {on_register<Alu::Cmp, true, Operand::Plain>, Op::CmpReg, true, true},
    {on_register<Alu::Sub, true, Operand::Plain>, Op::SubReg, true, true},
    {on_immediate<Alu::Add, true>, Op::AddImm, true, true},
    {on_immediate<Alu::Add, false>, Op::AddImm, false, true},
    {on_immediate<Alu::Adc, false>, Op::AdcImm, false, true},
    {on_immediate<Alu::Sub, true>, Op::SubImm, true, true},
    {on_immediate<Alu::Mov, true>, Op::MovImm, true, true},
    {on_immediate<Alu::Mov, false>, Op::MovImm, false, true},
};
constexpr std::size_t kCount = std::size(kPairable);

// The index in kPairable of what `in` runs, or kCount.
std::size_t pairable(const Instruction& in) {
  const bool plain = in.op <= Op::CmnImm ? !in.has(inst_flag::kCarryKnown) || !in.sets_flags()
                                         : in.shift_amount == 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    const Pairable& p = kPairable[i];
    if (p.op == in.op && p.sets_flags == in.sets_flags() && p.plain == plain) return i;
  }
  return kCount;
}

template <std::size_t First, std::size_t Second>
void pair(CoreState& s, const Entry& e) {
  kPairable[First].run(s, e);
  kPairable[Second].run(s, (&e)[1]);
  return go(s, (&e)[2]);
}

template <std::size_t First, std::size_t... Second>
constexpr std::array<Handler, kCount> row(std::index_sequence<Second...>) {
  return {pair<First, Second>...};
}

template <std::size_t... First>
constexpr std::array<std::array<Handler, kCount>, kCount> table(std::index_sequence<First...>) {
  return {row<First>(std::make_index_sequence<kCount>{})...};
}

constexpr auto kPairs = table(std::make_index_sequence<kCount>{});

}  // namespace

Handler data_pair_handler(const Instruction& first, const Instruction& second) {
  const std::size_t a = pairable(first), b = pairable(second);
  if (a == kCount || b == kCount) return nullptr;
  return kPairs[a][b];
}

}  // namespace velmor::cpu
