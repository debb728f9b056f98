// Data accesses of the instructions: flash and SRAM straight from the host arrays, everything
// else (and every access while watchpoints are set) the slow way, through memory.cpp.
// A failed access has raised its fault; the handler then returns. A load gives its value back by
// value (not through a reference), so that the handler's call of the next entry stays a jump.
#pragma once
#include <cstring>

#include "cpu/core_state.hpp"

namespace velmor::cpu {

struct Loaded {
  std::uint32_t value;
  bool ok;
};

Loaded load_slow(CoreState& s, const Entry& e, std::uint32_t address, unsigned width,
                 bool privileged);
bool store_slow(CoreState& s, const Entry& e, std::uint32_t address, unsigned width,
                std::uint32_t value, bool privileged);
// A store into SRAM that holds decoded code: the bytes are dropped from the cache once the
// running block is left.
void note_code_store(CoreState& s, std::uint32_t address, unsigned width);

template <unsigned W>
inline std::uint32_t read_host(const std::uint8_t* p) {
  if constexpr (W == 1) {
    return *p;
  } else if constexpr (W == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <unsigned W>
inline void write_host(std::uint8_t* p, std::uint32_t value) {
  if constexpr (W == 1) {
    *p = static_cast<std::uint8_t>(value);
  } else if constexpr (W == 2) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &value, 4);
  }
}

template <unsigned W, bool Unprivileged = false>
inline Loaded load(CoreState& s, const Entry& e, std::uint32_t address) {
  const std::uint32_t in_sram = address - s.sram_base;
  if (std::uint64_t{in_sram} + W <= s.fast_sram_size) [[likely]] {
    return {read_host<W>(s.sram + in_sram), true};
  }
  const std::uint32_t in_flash = address - s.flash_base;
  if (std::uint64_t{in_flash} + W <= s.fast_flash_size) {
    return {read_host<W>(s.flash + in_flash), true};
  }
  return load_slow(s, e, address, W, !Unprivileged && s.r.privileged());
}

template <unsigned W, bool Unprivileged = false>
inline bool store(CoreState& s, const Entry& e, std::uint32_t address, std::uint32_t value) {
  const std::uint32_t in_sram = address - s.sram_base;
  if (std::uint64_t{in_sram} + W <= s.fast_sram_size && !sram_code_in(s, in_sram, W)) [[likely]] {
    write_host<W>(s.sram + in_sram, value);
    return true;
  }
  return store_slow(s, e, address, W, value, !Unprivileged && s.r.privileged());
}

// CCR.UNALIGN_TRP for the single loads and stores of halfwords and words.
template <unsigned W>
inline bool misaligned_trapped(const CoreState& s, std::uint32_t address) {
  return W > 1 && (address & (W - 1)) && s.config.unaligned_trap;
}

}  // namespace velmor::cpu
