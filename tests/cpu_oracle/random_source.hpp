// The deterministic random source of the oracle tests: one seed gives one stream, on every
// machine, so a failure is reproduced from the seed the log prints.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <random>

namespace velmor::oracle {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  std::uint32_t word() { return static_cast<std::uint32_t>(engine_()); }
  // A value of `n` bits (n from 0 to 32).
  std::uint32_t bits(unsigned n) { return n >= 32 ? word() : word() & ((1u << n) - 1); }
  // 0 <= value < n.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
  bool percent(unsigned chance) { return below(100) < chance; }
  bool coin() { return bits(1) != 0; }
  template <typename T>
  T pick(std::initializer_list<T> choices) {
    return choices.begin()[below(static_cast<std::uint32_t>(choices.size()))];
  }

  // Operand values that reach the edges of the flag and saturation logic more often than
  // uniform words do.
  std::uint32_t operand() {
    switch (below(8)) {
      case 0:
        return pick<std::uint32_t>({0, 1, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFE,
                                    0x80000001, 0xFFFF, 0x8000, 0x7FFF, 0xFF, 0x80});
      case 1:
        return bits(below(33));  // small or short
      case 2:
        return ~bits(below(33));  // small negative
      case 3:
        return 1u << below(32);
      default:
        return word();
    }
  }

  // Registers that hold data freely: r0-r12 and lr (sp and pc have rules of their own).
  unsigned data_register() {
    unsigned r = below(14);
    return r == 13 ? 14 : r;
  }
  unsigned low_register() { return below(8); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace velmor::oracle
