// The multiplies' operations on the registers, shared by their handlers (execute_multiply.cpp)
// and the entries that run two instructions (execute_data_pairs.cpp).
#pragma once
#include "cpu/core_state.hpp"

namespace velmor::cpu::multiplies {

// MUL and MULS.
template <bool S>
inline void multiply(CoreState& s, const Entry& e) {
  const std::uint32_t result = s.r.r[e.in.rn] * s.r.r[e.in.rm];
  s.r.r[e.in.rd] = result;
  if constexpr (S) set_nz(s, result);
}

// UMULL, SMULL, UMLAL, SMLAL: rd = RdLo, ra = RdHi.
template <bool Signed, bool Accumulate>
inline void multiply_long(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  std::uint64_t product;
  if constexpr (Signed) {
    product = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(s.r.r[in.rn])} *
                                         static_cast<std::int32_t>(s.r.r[in.rm]));
  } else {
    product = std::uint64_t{s.r.r[in.rn]} * s.r.r[in.rm];
  }
  if constexpr (Accumulate) product += std::uint64_t{s.r.r[in.ra]} << 32 | s.r.r[in.rd];
  s.r.r[in.rd] = static_cast<std::uint32_t>(product);
  s.r.r[in.ra] = static_cast<std::uint32_t>(product >> 32);
}

}  // namespace velmor::cpu::multiplies
