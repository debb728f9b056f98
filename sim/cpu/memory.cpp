// The slow way of a data access: watchpoints, stores into decoded SRAM code, and the SystemBus
// for everything outside flash and SRAM.
#include "cpu/memory.hpp"

#include <algorithm>

namespace velmor::cpu {
namespace {

constexpr std::uint32_t kSramBitBandBase = 0x22000000, kSramBitBandEnd = 0x24000000;

// An address below base wraps to a huge offset and fails the same comparison, and the 64-bit sum
// cannot overflow. The whole access must fit, not just its first byte.
bool inside(std::uint32_t address, unsigned width, std::uint32_t base, std::uint32_t size) {
  return std::uint64_t{address - base} + width <= size;
}

// Records the first overlap between the access and a watch; the access itself still goes ahead. A
// word at 0x100 against a one-byte watch at 0x102 overlaps from 0x102 to 0x103, so 0x102 is
// reported.
void check_watches(CoreState& s, const Entry& e, std::uint32_t address, unsigned width,
                   bool write) {
  // An earlier hit not yet cleared is kept, not overwritten.
  if (s.watch_hit) return;
  for (const Watch& w : s.watches) {
    if (!(write ? w.on_write : w.on_read)) continue;
    const std::uint64_t begin = std::max<std::uint64_t>(address, w.address);
    const std::uint64_t end =
        std::min<std::uint64_t>(std::uint64_t{address} + width, std::uint64_t{w.address} + w.size);
    if (begin < end) {
      s.watch_hit = true;
      s.watch = WatchHit{static_cast<std::uint32_t>(begin), write, e.pc};
      s.pending = true;
      return;
    }
  }
}

// An unaligned access can straddle two pages, so the pages of its first and last byte are both
// looked up. The offset must already be known to lie in SRAM.
bool sram_code_at(const CoreState& s, std::uint32_t offset, unsigned width) {
  return s.sram_code_pages[offset >> kPageShift] |
         s.sram_code_pages[(offset + width - 1) >> kPageShift];
}

}  // namespace

// One range covers all stores since code_written was last clear, including bytes between them:
// words at 0x100 and 0x200 give 0x100 to 0x204.
void note_code_store(CoreState& s, std::uint32_t address, unsigned width) {
  if (!s.code_written) {
    s.dirty_begin = address;
    s.dirty_end = address + width;
  } else {
    s.dirty_begin = std::min(s.dirty_begin, address);
    s.dirty_end = std::max(s.dirty_end, address + width);
  }
  s.code_written = true;
  s.pending = true;
}

// load() comes here for flash and SRAM only while watchpoints close its fast way.
Loaded load_slow(CoreState& s, const Entry& e, std::uint32_t address, unsigned width,
                 bool privileged) {
  if (!s.watches.empty()) [[unlikely]] {
    check_watches(s, e, address, width, false);
    const std::uint8_t* host = nullptr;
    if (inside(address, width, s.sram_base, s.sram_size)) {
      host = s.sram + (address - s.sram_base);
    } else if (inside(address, width, s.flash_base, s.flash_size)) {
      host = s.flash + (address - s.flash_base);
    }
    if (host) {
      std::uint32_t value = 0;
      // The bytes are joined lowest address first: 0x34, 0x12 gives 0x1234.
      for (unsigned i = 0; i < width; ++i) value |= std::uint32_t{host[i]} << (8 * i);
      return {value, true};
    }
  }
  // Stored before the bus runs, so that whatever reads the core state during the access finds this
  // instruction and its PC.
  s.current = &e;
  s.r.r[15] = e.pc;
  const auto answer = s.bus->read(address, width, privileged);
  if (!answer) {
    raise_fault(s, e, FaultKind::BusRead, address, width);
    return {0, false};
  }
  return {*answer, true};
}

bool store_slow(CoreState& s, const Entry& e, std::uint32_t address, unsigned width,
                std::uint32_t value, bool privileged) {
  if (inside(address, width, s.sram_base, s.sram_size)) {
    if (!s.watches.empty()) check_watches(s, e, address, width, true);
    const std::uint32_t offset = address - s.sram_base;
    if (sram_code_at(s, offset, width)) note_code_store(s, address, width);
    for (unsigned i = 0; i < width; ++i) {
      s.sram[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return true;
  }
  // A store to flash faults here and never reaches the bus.
  if (inside(address, width, s.flash_base, s.flash_size)) {
    raise_fault(s, e, FaultKind::BusWrite, address, width);
    return false;
  }
  if (!s.watches.empty()) check_watches(s, e, address, width, true);
  s.current = &e;
  s.r.r[15] = e.pc;
  if (!s.bus->write(address, width, value, privileged)) {
    raise_fault(s, e, FaultKind::BusWrite, address, width);
    return false;
  }
  // A bit-band store changes one bit of a word of SRAM, which may hold decoded code.
  if (address >= kSramBitBandBase && address < kSramBitBandEnd) {
    // Each SRAM byte has 32 alias bytes, one word per bit, hence the shift by 5: 0x22000084 is
    // offset 0x84 and lands in byte 0x20000004.
    const std::uint32_t target = 0x20000000 + ((address - kSramBitBandBase) >> 5);
    if (inside(target, 1, s.sram_base, s.sram_size) && sram_code_at(s, target - s.sram_base, 1)) {
      // The whole aligned word is marked, since the bus changed SRAM without passing through the
      // SRAM branch above.
      note_code_store(s, target & ~3u, 4);
    }
  }
  return true;
}

}  // namespace velmor::cpu
