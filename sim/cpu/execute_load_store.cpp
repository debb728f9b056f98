// Single loads and stores of bytes, halfwords and words in every addressing mode, with their
// alignment rules, LoadWritePC for LDR pc, and the unprivileged forms.
#include "cpu/chain.hpp"
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

// Widens a loaded value to 32 bits: a signed byte 0x80 becomes 0xFFFFFF80 and a signed halfword
// 0x8000 becomes 0xFFFF8000. Words and unsigned values pass through as they are, so the reader
// must already have cleared their upper bits.
template <unsigned W, bool Signed>
constexpr std::uint32_t extend_loaded(std::uint32_t value) {
  if constexpr (Signed && W == 1)
    return static_cast<std::uint32_t>(static_cast<std::int8_t>(value));
  if constexpr (Signed && W == 2) {
    return static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
  }
  return value;
}

// `Slow`: the access went the slow way, which may ask to leave the block (CoreState::pending).
template <unsigned W, bool Signed, bool ToPc, bool Slow>
inline void complete_load(CoreState& s, const Entry& e, std::uint32_t value, bool writeback,
                          std::uint32_t new_base) {
  // The base is written before the destination, so if both are the same register the loaded value
  // is what remains. For a load into the PC it must also happen before control leaves this
  // handler.
  if (writeback) s.r.r[e.in.rn] = new_base;
  if constexpr (ToPc) {
    return load_continue<Slow>(s, e, value);
  } else {
    s.r.r[e.in.rd] = extend_loaded<W, Signed>(value);
    // Only the slow way has to look for a request to leave the block; the fast one goes straight
    // to the next entry.
    if constexpr (Slow) return next_after_access(s, e);
    return next(s, e);
  }
}

// The slow ways out of line, so that the handlers' fast paths save no registers for a call.
template <unsigned W, bool Signed, bool ToPc, bool Unprivileged>
[[gnu::noinline]] void finish_load_slowly(CoreState& s, const Entry& e, std::uint32_t address,
                                          bool writeback, std::uint32_t new_base) {
  // The alignment test comes before the access, so a trapped load reads nothing and leaves both
  // the base and the destination as they were.
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  const Loaded loaded = load<W, Unprivileged>(s, e, address);
  // A load that fails returns before complete_load, so no writeback takes place and the
  // instruction leaves its registers unchanged.
  if (!loaded.ok) return;
  return complete_load<W, Signed, ToPc, true>(s, e, loaded.value, writeback, new_base);
}

template <unsigned W, bool Unprivileged>
[[gnu::noinline]] void finish_store_slowly(CoreState& s, const Entry& e, std::uint32_t address,
                                           bool writeback, std::uint32_t new_base) {
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  // The store comes before the writeback for two reasons: a failed store must leave the base
  // unchanged, and when rd is also the base register its old value is the one to be stored.
  if (!store<W, Unprivileged>(s, e, address, s.r.r[e.in.rd])) return;
  if (writeback) s.r.r[e.in.rn] = new_base;
  return next_after_access(s, e);
}

// Flash and SRAM straight from the host arrays (tested one by one: no pointer to test after);
// CCR.UNALIGN_TRP closes these ways for halfwords and words (CoreState::sram_end).
template <unsigned W, bool Signed, bool ToPc, bool Unprivileged>
inline void finish_load(CoreState& s, const Entry& e, std::uint32_t address, bool writeback,
                        std::uint32_t new_base) {
  // A load into the PC from an unaligned address is UNPREDICTABLE: it faults as unaligned.
  if (ToPc && (address & 3)) return raise_fault(s, e, FaultKind::Unaligned, address, W);
  // The subtraction is unsigned, so an address below the base wraps to a huge offset and the
  // single comparison checks both ends. With a base of 0x20000000, the address 0x1FFFFFFC gives
  // 0xFFFFFFFC, which fails.
  const std::uint32_t in_sram = address - s.sram_base;
  // The limit is looked up by width, since a wider access has to start earlier to end inside the
  // array. A limit of 0 lets no offset pass, which sends every access of that width on to the next
  // way.
  if (in_sram < s.sram_end[W]) [[likely]] {
    return complete_load<W, Signed, ToPc, false>(s, e, read_host<W>(s.sram + in_sram), writeback,
                                                 new_base);
  }
  // Flash is tried second, at the cost of one more subtraction and comparison for loads that miss
  // SRAM.
  const std::uint32_t in_flash = address - s.flash_base;
  if (in_flash < s.flash_end[W]) {
    return complete_load<W, Signed, ToPc, false>(s, e, read_host<W>(s.flash + in_flash), writeback,
                                                 new_base);
  }
  // Whatever lies in neither array, or is closed to the fast ways, ends here, where alignment
  // trapping and failed accesses are handled.
  return finish_load_slowly<W, Signed, ToPc, Unprivileged>(s, e, address, writeback, new_base);
}

// SRAM straight into the host array while no SRAM holds decoded code (else the slow way looks
// at the bytes written).
template <unsigned W, bool Unprivileged>
inline void finish_store(CoreState& s, const Entry& e, std::uint32_t address, bool writeback,
                         std::uint32_t new_base) {
  const std::uint32_t in_sram = address - s.sram_base;
  // Both conditions must hold: the offset is in range, and no page of SRAM is counted as holding
  // code. Writing directly while code is present would leave decoded entries that no longer match
  // memory.
  if (in_sram < s.sram_end[W] && s.sram_code_page_count == 0) [[likely]] {
    // The value is read from rd before the base is updated, the same order as in
    // finish_store_slowly.
    write_host<W>(s.sram + in_sram, s.r.r[e.in.rd]);
    if (writeback) s.r.r[e.in.rn] = new_base;
    return next(s, e);
  }
  // Stores have no direct way for flash, so an address there comes here too.
  return finish_store_slowly<W, Unprivileged>(s, e, address, writeback, new_base);
}

// The address of each form; `indexed` gives the writeback too.
struct Addressed {
  std::uint32_t address;
  // When false, new_base has no meaning and is not written; the plain offset forms fill it with 0.
  bool writeback;
  std::uint32_t new_base;
};

inline Addressed immediate_offset(const CoreState& s, const Instruction& in) {
  return {s.r.r[in.rn] + in.imm, false, 0};
}
// The index register is shifted left before it is added: an index of 3 with a shift of 2 adds 12.
inline Addressed register_offset(const CoreState& s, const Instruction& in) {
  return {s.r.r[in.rn] + (s.r.r[in.rm] << in.shift_amount), false, 0};
}
inline Addressed indexed(const CoreState& s, const Instruction& in) {
  const std::uint32_t base = s.r.r[in.rn];
  // The immediate is held as a magnitude and kAdd gives its direction. Sums and differences wrap
  // at 32 bits.
  const std::uint32_t offset_address = in.has(inst_flag::kAdd) ? base + in.imm : base - in.imm;
  // kIndex decides whether the access uses the moved address or the old base, while new_base is
  // the moved one either way. With a base of 0x1000 and + 4, pre-indexing accesses 0x1004 and
  // post-indexing 0x1000; with writeback both leave 0x1004 in the base. kIndex without kWriteback
  // is a plain offset, which may be negative.
  return {in.has(inst_flag::kIndex) ? offset_address : base, in.has(inst_flag::kWriteback),
          offset_address};
}

// Each form is a type with a static `run` template, so that pick_load can take the form as one
// parameter and fill in width, sign, PC destination and privilege itself.
struct LoadImm {
  template <unsigned W, bool S, bool P, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = immediate_offset(s, e.in);
    return finish_load<W, S, P, U>(s, e, a.address, false, 0);
  }
};
struct LoadReg {
  template <unsigned W, bool S, bool P, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = register_offset(s, e.in);
    return finish_load<W, S, P, U>(s, e, a.address, false, 0);
  }
};
struct LoadLiteral {
  template <unsigned W, bool S, bool P, bool U>
  static void run(CoreState& s, const Entry& e) {
    // The address depends only on the instruction and its pc; no register is read for it.
    return finish_load<W, S, P, U>(s, e, e.in.literal_address(e.pc), false, 0);
  }
};
struct LoadIndexed {
  template <unsigned W, bool S, bool P, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = indexed(s, e.in);
    // The writeback is handed on, not done here, because it may only happen once the access has
    // succeeded.
    return finish_load<W, S, P, U>(s, e, a.address, a.writeback, a.new_base);
  }
};
// Stores need only width and privilege: there is nothing to sign-extend and no PC destination.
struct StoreImm {
  template <unsigned W, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = immediate_offset(s, e.in);
    return finish_store<W, U>(s, e, a.address, false, 0);
  }
};
struct StoreReg {
  template <unsigned W, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = register_offset(s, e.in);
    return finish_store<W, U>(s, e, a.address, false, 0);
  }
};
struct StoreIndexed {
  template <unsigned W, bool U>
  static void run(CoreState& s, const Entry& e) {
    const Addressed a = indexed(s, e.in);
    return finish_store<W, U>(s, e, a.address, a.writeback, a.new_base);
  }
};

template <class Form, bool U>
Handler pick_load(const Instruction& in) {
  // Only these bits choose the instance. The unprivileged bit is masked out, since left in place
  // it would make every case miss; it arrives as `U` instead.
  switch (in.access & (access::kWidthMask | access::kSigned | access::kToPc)) {
    case 1:
      return &Form::template run<1, false, false, U>;
    case 1 | access::kSigned:
      return &Form::template run<1, true, false, U>;
    case 2:
      return &Form::template run<2, false, false, U>;
    case 2 | access::kSigned:
      return &Form::template run<2, true, false, U>;
    case 4:
      return &Form::template run<4, false, false, U>;
    // Only a word may be loaded into the PC. Other combinations, such as a signed word or a byte
    // into the PC, have no handler and give nullptr.
    case 4 | access::kToPc:
      return &Form::template run<4, false, true, U>;
    default:
      return nullptr;
  }
}

template <class Form, bool U>
Handler pick_store(const Instruction& in) {
  switch (in.width()) {
    case 1:
      return &Form::template run<1, U>;
    case 2:
      return &Form::template run<2, U>;
    case 4:
      return &Form::template run<4, U>;
    default:
      return nullptr;
  }
}

}  // namespace

Handler load_store_handler(const Instruction& in) {
  // The bit is consulted only for the indexed forms, so an unprivileged access has to be decoded
  // as LoadIndexed or StoreIndexed to have effect.
  const bool unprivileged = in.access & access::kUnprivileged;
  switch (in.op) {
    case Op::LoadImm:
      return pick_load<LoadImm, false>(in);
    case Op::LoadReg:
      return pick_load<LoadReg, false>(in);
    case Op::LoadLiteral:
      return pick_load<LoadLiteral, false>(in);
    case Op::LoadIndexed:
      return unprivileged ? pick_load<LoadIndexed, true>(in) : pick_load<LoadIndexed, false>(in);
    case Op::StoreImm:
      return pick_store<StoreImm, false>(in);
    case Op::StoreReg:
      return pick_store<StoreReg, false>(in);
    case Op::StoreIndexed:
      return unprivileged ? pick_store<StoreIndexed, true>(in)
                          : pick_store<StoreIndexed, false>(in);
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
