/*
 * Emits x86-64 code for loads and stores that works directly on the host arrays behind the guest's
 * SRAM and flash. The guest address is made in eax, a find method turns it into an array in rdx
 * and an offset in rcx, and then the data moves and the base is written back. An address that fits
 * no region tried leads to an exit. Exits come before the instruction changes a guest register or
 * memory, so one left there has had no effect.
 */
#include "cpu/translation.hpp"

namespace velmor::cpu::translation {

// One unsigned compare checks both ends of the region: with a base of 0x20000000, address
// 0x1FFFFFFC becomes offset 0xFFFFFFFC and misses. The caller binds the jumps added to `miss`. eax
// keeps the address for a second try.
void BlockTranslation::find(const Region& region, unsigned width, unsigned bytes,
                            std::vector<Label>& miss) {
  x_.lea(rcx, rax, static_cast<std::int32_t>(0u - region.base));
  x_.alu(Alu::Cmp, rcx, at(kState, region.end[width]));
  miss.push_back(x_.jump_if(kAboveOrEqual));
  // The last unit is checked too, 8 bytes on for three words. The first check is still needed, as
  // this sum can wrap to a small offset.
  if (bytes > width) {
    x_.lea(rdx, rcx, static_cast<std::int32_t>(bytes - width));
    x_.alu(Alu::Cmp, rdx, at(kState, region.end[width]));
    miss.push_back(x_.jump_if(kAboveOrEqual));
  }
  x_.mov64(rdx, reinterpret_cast<std::uint64_t>(region.host));
}

// Only SRAM is stored to directly, and only while sram_code_page_count is zero; otherwise the code
// exits with nothing written.
void BlockTranslation::find_for_store(unsigned width, unsigned bytes) {
  std::vector<Label> miss;
  find(sram(), width, bytes, miss);
  for (const Label& label : miss) exits_.push_back({label, current_, dirty_});
  x_.compare(at(kState, l_.sram_code_page_count), 0);
  exit_if(kNotEqual);
}

// The second region is tried in cold code that jumps back to `found`, so the access is emitted
// once for both regions and must find its data through rdx and rcx alone. With an empty `access`,
// the caller's next code stands at `found`.
void BlockTranslation::find_for_load(unsigned width, unsigned bytes, bool flash_first,
                                     const std::function<void()>& access) {
  std::vector<Label> miss;
  find(flash_first ? flash() : sram(), width, bytes, miss);
  const std::size_t found = x_.size();
  access();
  // Copied now, because current_ and dirty_ may have moved on when the cold code is emitted.
  const std::size_t k = current_;
  const std::uint16_t dirty = dirty_;
  cold_.push_back([this, miss, width, bytes, flash_first, found, k, dirty] {
    for (const Label& label : miss) x_.bind(label);
    std::vector<Label> second_miss;
    find(flash_first ? sram() : flash(), width, bytes, second_miss);
    x_.bind(x_.jump(), found);
    for (const Label& label : second_miss) exits_.push_back({label, k, dirty});
  });
}

void BlockTranslation::load_value(unsigned width, bool is_signed) {
  const Mem m = at(rdx, rcx);
  if (width == 4) {
    x_.load(rax, m);
  } else if (is_signed) {
    x_.load_sign_extended(rax, m, width);
  } else {
    x_.load_zero_extended(rax, m, width);
  }
}

void BlockTranslation::single(const Entry& e) {
  const Instruction& in = e.in;
  const unsigned width = in.width();
  const bool indexed = in.op == Op::LoadIndexed || in.op == Op::StoreIndexed;
  const auto offset = static_cast<std::int32_t>(in.has(inst_flag::kAdd) ? in.imm : 0u - in.imm);
  switch (in.op) {
    case Op::LoadImm:
    case Op::StoreImm:
      x_.lea(rax, h(in.rn), static_cast<std::int32_t>(in.imm));
      break;
    case Op::LoadReg:
    case Op::StoreReg:
      x_.lea(rax, h(in.rn), h(in.rm), in.shift_amount);
      break;
    case Op::LoadLiteral:
      x_.mov(rax, in.literal_address(e.pc));
      break;
    default:  // indexed
      if (in.has(inst_flag::kIndex)) {
        x_.lea(rax, h(in.rn), offset);
      } else {
        x_.mov(rax, h(in.rn));
      }
      break;
  }
  const bool writeback = indexed && in.has(inst_flag::kWriteback);
  if (in.is_load()) {
    const bool is_signed = in.access & access::kSigned;
    find_for_load(width, width, in.op == Op::LoadLiteral, [&] { load_value(width, is_signed); });
    if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
    x_.mov(h(in.rd), rax);
    return;
  }
  find_for_store(width, width);
  const Mem m = at(rdx, rcx);
  const Reg value = h(in.rd);
  if (width == 4) {
    x_.store(m, value);
  } else if (width == 2) {
    x_.store16(m, value);
  } else {
    x_.store8(m, value);
  }
  // Comes after the store, so a base register that is itself stored goes out with its old value.
  if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
}

void BlockTranslation::dual(const Instruction& in) {
  const auto offset = static_cast<std::int32_t>(in.has(inst_flag::kAdd) ? in.imm : 0u - in.imm);
  x_.mov(rax, h(in.rn));
  if (in.has(inst_flag::kIndex)) x_.lea(rax, rax, offset);
  x_.test(rax, 3u);
  exit_if(kNotEqual);
  const bool writeback = in.has(inst_flag::kWriteback);
  if (in.op == Op::Ldrd) {
    find_for_load(4, 8, false, [] {});
    if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
    // The address is held in rdx and rcx, so LDRD r0, r1, [r0] can overwrite r0 before the second
    // load.
    x_.load(h(in.rd), at(rdx, rcx));
    x_.load(h(in.ra), at(rdx, rcx, 4));
    return;
  }
  find_for_store(4, 8);
  x_.store(at(rdx, rcx), h(in.rd));
  x_.store(at(rdx, rcx, 4), h(in.ra));
  if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
}

// The lowest register has the lowest address in either direction: STMDB of r0, r1 and r14 from
// 0x20001000 starts at 0x20000FF4, which is also the base after writeback. A PC in the list would
// count in `bytes` but not be transferred.
void BlockTranslation::multiple(const Instruction& in) {
  const auto list = static_cast<std::uint16_t>(in.imm);
  const auto bytes = static_cast<std::uint32_t>(4 * std::popcount(list));
  const bool before = in.op == Op::Ldmdb || in.op == Op::Stmdb;
  const bool load = in.op == Op::Ldm || in.op == Op::Ldmdb;
  x_.mov(rax, h(in.rn));
  if (before) x_.alu(Alu::Sub, rax, bytes);
  x_.test(rax, 3u);
  exit_if(kNotEqual);
  if (load) {
    find_for_load(4, bytes, false, [] {});
  } else {
    find_for_store(4, bytes);
  }
  std::int32_t at_offset = 0;
  for (unsigned g = 0; g < 15; ++g) {
    if (!(list & (1u << g))) continue;
    if (load) {
      x_.load(h(g), at(rdx, rcx, at_offset));
    } else {
      x_.store(at(rdx, rcx, at_offset), h(g));
    }
    at_offset += 4;
  }
  if (in.has(inst_flag::kWriteback)) {
    const auto change = static_cast<std::int32_t>(before ? 0u - bytes : bytes);
    x_.lea(h(in.rn), h(in.rn), change);
  }
}

}  // namespace velmor::cpu::translation
