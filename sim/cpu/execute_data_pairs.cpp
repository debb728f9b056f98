// The commonest pairs of data-processing instructions in compiled code (64-bit additions and
// multiplies, register moves, shifts and the ORR that joins their parts), as one entry: both run in
// turn, then the entry after the second. Saves a dispatch a pair.
#include <array>
#include <utility>

#include "cpu/alu.hpp"
#include "cpu/execute.hpp"
#include "cpu/multiply.hpp"

namespace velmor::cpu {
namespace {

using namespace data_processing;

using Operation = void (*)(CoreState&, const Entry&);

// How an instruction's second operand is formed, as far as pairing asks.
enum class Form : std::uint8_t {
  Plain,  // a register not shifted; an immediate without a carry out; a multiply
  Lsl,    // a register shifted left by 1-31
  Lsr,    // a register shifted right by 1-31
  Other,
};

Form form_of(const Instruction& in) {
  if (in.op <= Op::CmnImm) {
    return in.sets_flags() && in.has(inst_flag::kCarryKnown) ? Form::Other : Form::Plain;
  }
  if (in.op > Op::CmnReg || in.shift_amount == 0) return Form::Plain;
  if (in.shift == Shift::Lsl) return Form::Lsl;
  if (in.shift == Shift::Lsr && in.shift_amount < 32) return Form::Lsr;
  return Form::Other;
}

// The operations that pair, each with the decoded form it runs.
struct Pairable {
  Operation run;
  Op op;
  bool sets_flags;
  Form form;
};

constexpr Pairable kPairable[] = {
    {on_register<Alu::Mov, false, Operand::Plain>, Op::MovReg, false, Form::Plain},
    {on_register<Alu::Add, true, Operand::Plain>, Op::AddReg, true, Form::Plain},
    {on_register<Alu::Add, false, Operand::Plain>, Op::AddReg, false, Form::Plain},
    {on_register<Alu::Adc, false, Operand::Plain>, Op::AdcReg, false, Form::Plain},
    {on_register<Alu::Cmp, true, Operand::Plain>, Op::CmpReg, true, Form::Plain},
    {on_register<Alu::Sub, true, Operand::Plain>, Op::SubReg, true, Form::Plain},
    {on_register<Alu::Mov, true, Operand::Lsl>, Op::MovReg, true, Form::Lsl},  // LSLS #n
    {on_register<Alu::Mov, true, Operand::Lsr>, Op::MovReg, true, Form::Lsr},  // LSRS #n
    {on_register<Alu::Orr, false, Operand::Lsl>, Op::OrrReg, false, Form::Lsl},
    {on_register<Alu::Orr, false, Operand::Lsr>, Op::OrrReg, false, Form::Lsr},
    {on_immediate<Alu::Add, true>, Op::AddImm, true, Form::Plain},
    {on_immediate<Alu::Add, false>, Op::AddImm, false, Form::Plain},
    {on_immediate<Alu::Adc, false>, Op::AdcImm, false, Form::Plain},
    {on_immediate<Alu::Sub, true>, Op::SubImm, true, Form::Plain},
    {on_immediate<Alu::Mov, true>, Op::MovImm, true, Form::Plain},
    {on_immediate<Alu::Mov, false>, Op::MovImm, false, Form::Plain},
    {multiplies::multiply<false>, Op::Mul, false, Form::Plain},
    {multiplies::multiply_long<false, false>, Op::Umull, false, Form::Plain},
};
constexpr std::size_t kCount = std::size(kPairable);
constexpr Operation kAddsRegister = on_register<Alu::Add, true, Operand::Plain>;
constexpr Operation kAdcImmediate = on_immediate<Alu::Adc, false>;

// The index in kPairable of what `in` runs, or kCount.
std::size_t pairable(const Instruction& in) {
  const Form form = form_of(in);
  for (std::size_t i = 0; i < kCount; ++i) {
    const Pairable& p = kPairable[i];
    if (p.op == in.op && p.sets_flags == in.sets_flags() && p.form == form) return i;
  }
  return kCount;
}

template <std::size_t First, std::size_t Second>
void pair(CoreState& s, const Entry& e) {
  kPairable[First].run(s, e);
  kPairable[Second].run(s, (&e)[1]);
  return go(s, (&e)[2]);
}

// ADDS rd, rn, rm then ADC rd2, rn2, #imm, the two halves of a 64-bit sum: the ADC takes the
// carry straight from the host's flags of the addition. `Forward`: rn2 is the ADDS's rd.
template <bool Forward>
void add_wide(CoreState& s, const Entry& e) {
  const Instruction& low = e.in;
  const Instruction& high = (&e)[1].in;
#if defined(__x86_64__)
  std::uint32_t sum = s.r.r[low.rn];
  std::uint32_t high_sum = Forward ? 0 : s.r.r[high.rn];
  asm("addl %[b], %[sum]\n\tsets %[n]\n\tsetz %[z]\n\tsetc %[c]\n\tseto %[v]\n\t"
      ".if %c[forward]\n\tmovl %[sum], %[high]\n\t.endif\n\tadcl %[imm], %[high]"
      : [sum] "+&r"(sum), [high] "+&r"(high_sum), [n] "=m"(s.r.n), [z] "=m"(s.r.z), [c] "=m"(s.r.c),
        [v] "=m"(s.r.v)
      : [b] "r"(s.r.r[low.rm]), [imm] "r"(high.imm), [forward] "i"(Forward ? 1 : 0)
      : "cc");
  s.r.r[low.rd] = sum;
  s.r.r[high.rd] = high_sum;
#else
  on_register<Alu::Add, true, Operand::Plain>(s, e);
  on_immediate<Alu::Adc, false>(s, (&e)[1]);
#endif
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
  if (kPairable[a].run == kAddsRegister && kPairable[b].run == kAdcImmediate) {
    return second.rn == first.rd ? add_wide<true> : add_wide<false>;
  }
  return kPairs[a][b];
}

}  // namespace velmor::cpu
