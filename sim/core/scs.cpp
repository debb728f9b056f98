/*
 * Decodes loads and stores in the System Control Space into register reads and writes on the
 * core's exception and fault state. An access goes through read(), peek() or write(), which hand
 * SysTick offsets to the timer and the rest to one control block decoder for reads and another for
 * writes. Enable, pending, active and priority state lives in the Nvic and is fetched or changed
 * there on access, while fault status, VTOR, SCR and CCR are kept in this object. Refusal (no
 * value, or false) is kept apart from a guest error, where the access succeeds but guest_error_
 * says why it was ignored.
 */
#include "core/scs.hpp"

#include <array>
#include <string>
#include <vector>

namespace velmor {

namespace {

constexpr std::uint32_t kCpuid = 0x412FC231;  // Cortex-M3 r2p1
constexpr std::uint32_t kCcrReset = 1u << 9;  // STKALIGN: 8-byte aligned exception frames
// Must stand in the upper halfword of a write to AIRCR, or the write is dropped. Reads give
// kAircrReadKey there instead, so writing back a value just read is dropped too.
constexpr std::uint32_t kAircrKey = 0x05FA;
constexpr std::string_view kReadOnlyWrite = "write to a read-only register, ignored";
constexpr std::uint32_t kAircrReadKey = 0xFA05;

// Offsets of the registers.
constexpr std::uint32_t kIctr = 0x004;
constexpr std::uint32_t kIser = 0x100, kIcer = 0x180, kIspr = 0x200, kIcpr = 0x280, kIabr = 0x300;
// One byte per interrupt, so 0xF0 bytes make the 60 words that register_names() lists. The end
// offset itself is excluded.
constexpr std::uint32_t kIpr = 0x400, kIprEnd = 0x4F0;
constexpr std::uint32_t kCpuidOffset = 0xD00, kIcsr = 0xD04, kVtor = 0xD08, kAircr = 0xD0C;
constexpr std::uint32_t kScr = 0xD10, kCcr = 0xD14, kShpr = 0xD18, kShprEnd = 0xD24;
constexpr std::uint32_t kShcsr = 0xD24, kCfsr = 0xD28, kHfsr = 0xD2C, kMmfar = 0xD34;
constexpr std::uint32_t kBfar = 0xD38, kStir = 0xF00;
constexpr std::uint32_t kActlr = 0x008, kDfsr = 0xD30, kAfsr = 0xD3C, kCpacr = 0xD88;
constexpr std::uint32_t kMpuType = 0xD90;
constexpr std::uint32_t kCcrUserSetMPend = 1u << 1;

// The read-only identification registers of a Cortex-M3 r2p1 without an MPU or an FPU.
struct IdRegister {
  std::uint32_t offset;
  const char* name;
  std::uint32_t value;
};
// Three users share this table: reads return the value, writes are ignored as read-only, and
// register_names() takes the name. A new row therefore becomes readable, write-protected and named
// at once.
constexpr IdRegister kIdRegisters[] = {
    {0xD40, "ID_PFR0", 0x00000030},  {0xD44, "ID_PFR1", 0x00000200},
    {0xD48, "ID_DFR0", 0x00100000},  {0xD4C, "ID_AFR0", 0x00000000},
    {0xD50, "ID_MMFR0", 0x00000030}, {0xD54, "ID_MMFR1", 0x00000000},
    {0xD58, "ID_MMFR2", 0x00000000}, {0xD5C, "ID_MMFR3", 0x00000000},
    {0xD60, "ID_ISAR0", 0x01141110}, {0xD64, "ID_ISAR1", 0x02111000},
    {0xD68, "ID_ISAR2", 0x21112231}, {0xD6C, "ID_ISAR3", 0x01111110},
    {0xD70, "ID_ISAR4", 0x01310102}, {kMpuType, "MPU_TYPE", 0x00000000},
};

// The pointer leads into the constant table, so it stays valid. Null means the offset is not an
// identification register, and the callers then go on or refuse the access.
const IdRegister* id_register(std::uint32_t offset) {
  for (const auto& r : kIdRegisters) {
    if (r.offset == offset) return &r;
  }
  return nullptr;
}

// The end is excluded. That matters where ranges touch: kShprEnd equals kShcsr (0xD24), and SHCSR
// must not be taken for priority bytes.
bool in(std::uint32_t offset, std::uint32_t first, std::uint32_t end) {
  return offset >= first && offset < end;
}

// Bit b of word k of an ISER-style bank is device interrupt 32k + b.
int bank_irq(std::uint32_t offset, std::uint32_t bank, unsigned bit) {
  // For example, offset 0x104 in the bank at 0x100 with bit 3 gives 4 / 4 * 32 + 3 = 35.
  return static_cast<int>((offset - bank) / 4 * 32 + bit);
}

// Registers that take byte and halfword accesses besides words.
bool sub_word_allowed(std::uint32_t offset) {
  return in(offset, kIpr, kIprEnd) || in(offset, kShpr, kShprEnd) || in(offset, kCfsr, kCfsr + 4);
}

// Words must be aligned and are accepted at this stage for any offset; whether a register exists
// there is decided later. Bytes and halfwords pass just for the registers above, so a byte store
// to ICSR is refused. The width is compared with 1 and 2 before the modulo, which keeps a width of
// 0 from dividing by zero.
bool width_ok(std::uint32_t offset, unsigned width) {
  if (width == 4) return offset % 4 == 0;
  if (!sub_word_allowed(offset)) return false;
  return (width == 1 || width == 2) && offset % width == 0;
}

struct NamedOffset {
  std::uint32_t offset;
  std::string name;
};

// Built once on first use and not changed afterwards. register_name() returns views into these
// strings, so altering or rebuilding the vector later would leave callers with dangling names.
const std::vector<NamedOffset>& register_names() {
  static const std::vector<NamedOffset> names = [] {
    std::vector<NamedOffset> v;
    auto bank = [&](const char* name, std::uint32_t base, int words) {
      for (int k = 0; k < words; ++k) {
        v.push_back({base + 4u * k, std::string(name) + "[" + std::to_string(k) + "]"});
      }
    };
    v.push_back({kIctr, "ICTR"});
    v.push_back({kActlr, "ACTLR"});
    for (const auto& r : kIdRegisters) v.push_back({r.offset, r.name});
    bank("ISER", kIser, 8);
    bank("ICER", kIcer, 8);
    bank("ISPR", kIspr, 8);
    bank("ICPR", kIcpr, 8);
    bank("IABR", kIabr, 8);
    bank("IPR", kIpr, 60);
    for (auto [offset, name] :
         std::initializer_list<std::pair<std::uint32_t, const char*>>{{kCpuidOffset, "CPUID"},
                                                                      {kIcsr, "ICSR"},
                                                                      {kVtor, "VTOR"},
                                                                      {kAircr, "AIRCR"},
                                                                      {kScr, "SCR"},
                                                                      {kCcr, "CCR"},
                                                                      {kShpr, "SHPR1"},
                                                                      {kShpr + 4, "SHPR2"},
                                                                      {kShpr + 8, "SHPR3"},
                                                                      {kShcsr, "SHCSR"},
                                                                      {kCfsr, "CFSR"},
                                                                      {kHfsr, "HFSR"},
                                                                      {kMmfar, "MMFAR"},
                                                                      {kBfar, "BFAR"},
                                                                      {kDfsr, "DFSR"},
                                                                      {kAfsr, "AFSR"},
                                                                      {kCpacr, "CPACR"},
                                                                      {kStir, "STIR"}}) {
      v.push_back({offset, name});
    }
    return v;
  }();
  return names;
}

}  // namespace

// Must run before the first instruction depends on CCR: a newly built object holds 0 there, and
// STKALIGN is set by this call. The timer is reset along with the registers, but nvic_ is not
// touched, so its enables, pending bits and priorities are not changed here.
void SystemControlSpace::reset() {
  systick_.reset();
  vtor_ = 0;
  scr_ = 0;
  ccr_ = kCcrReset;
  shcsr_ = 0;
  cfsr_ = 0;
  hfsr_ = 0;
  dfsr_ = 0;
  bfar_ = 0;
  mmfar_ = 0;
  active_vector_ = 0;
  reset_requested_ = false;
}

// The ranges are coarse, so gaps between registers get the name of their block as well. ICTR,
// ACTLR and the registers from 0xD40 on, apart from STIR, fall through to "SCS".
std::string_view SystemControlSpace::block_name(std::uint32_t offset) {
  if (in(offset, kIser, kIprEnd) || offset == kStir) return "NVIC";
  if (in(offset, kCpuidOffset, 0xD40)) return "SCB";
  if (SysTick::owns(offset)) return "SysTick";
  return "SCS";
}

std::string_view SystemControlSpace::register_name(std::uint32_t offset) {
  if (SysTick::owns(offset)) return SysTick::register_name(offset);
  for (const auto& r : register_names()) {
    // Matches any byte inside the word, so a byte access to 0x405 is named IPR[1] and one to 0xD2A
    // is named CFSR. An offset with no entry yields an empty name.
    if (offset >= r.offset && offset < r.offset + 4) return r.name;
  }
  return "";
}

bool SystemControlSpace::unprivileged_write_allowed(std::uint32_t offset) const {
  return offset == kStir && (ccr_ & kCcrUserSetMPend);
}

// Reads and clears in one step, so that one write of SYSRESETREQ leads to one reset. Use
// reset_requested() to look without consuming the request.
bool SystemControlSpace::take_reset_request() {
  bool requested = reset_requested_;
  reset_requested_ = false;
  return requested;
}

// Bits accumulate: earlier causes stay until firmware clears them by writing ones or reset() runs.
// Without an address, bfar_ and its valid bit keep what an earlier fault left; with one, both are
// updated together, so a set valid bit goes with a recorded address.
void SystemControlSpace::record_fault(std::uint32_t cfsr_bits,
                                      std::optional<std::uint32_t> bus_address) {
  cfsr_ |= cfsr_bits;
  if (bus_address) {
    cfsr_ |= fault_status::kBusFaultAddressValid;
    bfar_ = *bus_address;
  }
}

std::uint32_t SystemControlSpace::read_icsr() const {
  // VECTACTIVE is nine bits wide. Its value comes from set_active_vector(), not from the Nvic, so
  // the caller must keep it current on exception entry and return.
  std::uint32_t value = static_cast<std::uint32_t>(active_vector_) & 0x1FF;
  auto next = nvic_.highest_pending();
  // With exception 15 as the highest pending one, this adds 15 << 12 = 0xF000. With none pending
  // the field stays 0.
  if (next) value |= static_cast<std::uint32_t>(*next) << icsr::kVectPendingShift;
  bool irq_pending = false;
  for (int e = kFirstIrq; e < kExceptionCount; ++e) irq_pending |= nvic_.pending(e);
  if (irq_pending) value |= icsr::kIsrPending;
  // Set when no exception is active besides the current one, and also when none is active at all.
  if (nvic_.active_count() <= 1) value |= icsr::kRetToBase;
  if (nvic_.pending(kSysTick)) value |= icsr::kPendStSet;
  if (nvic_.pending(kPendSv)) value |= icsr::kPendSvSet;
  if (nvic_.pending(kNmi)) value |= icsr::kNmiPendSet;
  return value;
}

// Zero bits have no effect, so firmware can pend one exception without disturbing the others. If
// the set and clear bits of one exception are written together, the clear wins because it comes
// second.
void SystemControlSpace::write_icsr(std::uint32_t value) {
  if (value & icsr::kNmiPendSet) nvic_.set_pending(kNmi);
  if (value & icsr::kPendSvSet) nvic_.set_pending(kPendSv);
  if (value & icsr::kPendSvClear) nvic_.clear_pending(kPendSv);
  if (value & icsr::kPendStSet) nvic_.set_pending(kSysTick);
  if (value & icsr::kPendStClear) nvic_.clear_pending(kSysTick);
}

// Packs one priority byte per exception, the lowest exception in the lowest byte. A word read at
// 0xD20 starts at exception 4 + 8 = 12, so bits 31:24 belong to exception 15. Exceptions past the
// last one read as 0.
std::uint32_t SystemControlSpace::read_priority_bytes(int first, unsigned count) const {
  std::uint32_t value = 0;
  for (unsigned k = 0; k < count; ++k) {
    int e = first + static_cast<int>(k);
    if (e < kExceptionCount) value |= std::uint32_t{nvic_.priority_byte(e)} << (8 * k);
  }
  return value;
}

// The mirror of read_priority_bytes(): writing 0xC0000000 at 0xD20 gives exception 15 the priority
// 0xC0 and sets exceptions 12 to 14 to 0. Bytes past the last exception are dropped.
void SystemControlSpace::write_priority_bytes(int first, unsigned count, std::uint32_t value) {
  for (unsigned k = 0; k < count; ++k) {
    int e = first + static_cast<int>(k);
    if (e < kExceptionCount) nvic_.set_priority(e, static_cast<std::uint8_t>(value >> (8 * k)));
  }
}

// Not const, because reading the timer can change it (COUNTFLAG). Control block registers have no
// read side effects, so peek() shares their decoder.
std::optional<std::uint32_t> SystemControlSpace::read(std::uint32_t offset, unsigned width) {
  if (SysTick::owns(offset)) return systick_.read(offset, width);
  return read_control_block(offset, width);
}

std::optional<std::uint32_t> SystemControlSpace::peek(std::uint32_t offset, unsigned width) const {
  if (SysTick::owns(offset)) return systick_.peek(offset, width);
  return read_control_block(offset, width);
}

bool SystemControlSpace::write(std::uint32_t offset, unsigned width, std::uint32_t value) {
  // Cleared first, so that a message from an earlier write cannot be taken for this one, including
  // when the timer handles the write.
  guest_error_ = {};
  if (SysTick::owns(offset)) return systick_.write(offset, width, value);
  return write_control_block(offset, width, value);
}

std::optional<std::uint32_t> SystemControlSpace::read_control_block(std::uint32_t offset,
                                                                    unsigned width) const {
  if (!width_ok(offset, width)) return std::nullopt;
  if (in(offset, kIpr, kIprEnd)) {
    return read_priority_bytes(kFirstIrq + static_cast<int>(offset - kIpr), width);
  }
  if (in(offset, kShpr, kShprEnd)) {
    // SHPR1 begins at exception 4, so byte offset 0xD23 is 4 + 11 = exception 15.
    return read_priority_bytes(4 + static_cast<int>(offset - kShpr), width);
  }
  // The shift brings the addressed byte down to bit 0 and the mask cuts to the width: a byte read
  // at 0xD29 returns bits 15:8. A word is aligned, so its shift is 0 and its mask covers all 32
  // bits.
  if (in(offset, kCfsr, kCfsr + 4))
    return cfsr_ >> (8 * (offset - kCfsr)) & (0xFFFFFFFFu >> (32 - 8 * width));
  if (in(offset, kIser, kIabr + 0x20)) {
    // The banks start 0x80 apart, so clearing the low seven bits finds the bank: 0x184 belongs to
    // 0x180. Set and clear banks read back the same state.
    std::uint32_t bank = offset & ~0x7Fu;
    std::uint32_t value = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
      int irq = bank_irq(offset, bank, bit);
      // Interrupts the device does not have read as 0.
      if (irq >= kDeviceIrqCount) break;
      int e = kFirstIrq + irq;
      bool set = bank == kIser || bank == kIcer ? nvic_.enabled(e)
                 : bank == kIabr                ? nvic_.active(e)
                                                : nvic_.pending(e);
      value |= std::uint32_t{set} << bit;
    }
    return value;
  }
  if (const IdRegister* id = id_register(offset)) return id->value;
  switch (offset) {
    case kIctr:
      // Holds the number of 32-interrupt groups minus one: 43 interrupts would give (43 + 31) / 32
      // - 1 = 1.
      return (kDeviceIrqCount + 31) / 32 - 1;
    case kActlr:
    case kAfsr:
    case kCpacr:  // no coprocessor to grant access to: every field reads as no access
      return 0;
    case kDfsr:
      return dfsr_;
    case kCpuidOffset:
      return kCpuid;
    case kIcsr:
      return read_icsr();
    case kVtor:
      return vtor_;
    case kAircr:
      return kAircrReadKey << 16 | nvic_.priority_group() << 8;
    case kScr:
      return scr_;
    case kCcr:
      return ccr_;
    case kShcsr: {
      // Just the enables come from shcsr_. Active and pending bits are taken from the Nvic on each
      // read, so there is no second copy to fall out of step.
      std::uint32_t value = shcsr_ & shcsr::kEnables;
      if (nvic_.active(kMemManage)) value |= shcsr::kMemManageActive;
      if (nvic_.active(kBusFault)) value |= shcsr::kBusFaultActive;
      if (nvic_.active(kUsageFault)) value |= shcsr::kUsageFaultActive;
      if (nvic_.active(kSvCall)) value |= shcsr::kSvCallActive;
      if (nvic_.active(kDebugMonitor)) value |= shcsr::kMonitorActive;
      if (nvic_.active(kPendSv)) value |= shcsr::kPendSvActive;
      if (nvic_.active(kSysTick)) value |= shcsr::kSysTickActive;
      if (nvic_.pending(kSvCall)) value |= shcsr::kSvCallPended;
      if (nvic_.pending(kMemManage)) value |= shcsr::kMemManagePended;
      if (nvic_.pending(kBusFault)) value |= shcsr::kBusFaultPended;
      if (nvic_.pending(kUsageFault)) value |= shcsr::kUsageFaultPended;
      return value;
    }
    case kHfsr:
      return hfsr_;
    case kMmfar:
      return mmfar_;
    case kBfar:
      return bfar_;
    // STIR ends up here too: it has a write case but no read case.
    default:
      return std::nullopt;
  }
}

bool SystemControlSpace::write_control_block(std::uint32_t offset, unsigned width,
                                             std::uint32_t value) {
  if (!width_ok(offset, width)) return false;
  if (in(offset, kIpr, kIprEnd)) {
    write_priority_bytes(kFirstIrq + static_cast<int>(offset - kIpr), width, value);
    return true;
  }
  if (in(offset, kShpr, kShprEnd)) {
    write_priority_bytes(4 + static_cast<int>(offset - kShpr), width, value);
    return true;
  }
  // The value is moved to the position of the addressed byte before clearing: writing the byte
  // 0x82 at 0xD29 clears bits 15 and 9. It is not cut to the width, so callers must pass zeros
  // above it.
  if (in(offset, kCfsr, kCfsr + 4)) {
    cfsr_ &= ~(value << (8 * (offset - kCfsr)));  // write one to clear
    return true;
  }
  if (in(offset, kIser, kIabr + 0x20)) {
    std::uint32_t bank = offset & ~0x7Fu;
    // Returns true because the access itself succeeds; the message tells that it did nothing.
    if (bank == kIabr) {
      guest_error_ = kReadOnlyWrite;
      return true;
    }
    for (unsigned bit = 0; bit < 32; ++bit) {
      int irq = bank_irq(offset, bank, bit);
      if (irq >= kDeviceIrqCount) break;
      if (!(value & (1u << bit))) continue;  // writing 0 has no effect
      int e = kFirstIrq + irq;
      if (bank == kIser) nvic_.set_enabled(e, true);
      if (bank == kIcer) nvic_.set_enabled(e, false);
      if (bank == kIspr) nvic_.set_pending(e);
      if (bank == kIcpr) nvic_.clear_pending(e);
    }
    return true;
  }
  switch (offset) {
    case kIcsr:
      write_icsr(value);
      return true;
    case kVtor:
      // Drops the low seven bits, so the table is aligned to 128 bytes: 0x08004010 becomes
      // 0x08004000.
      vtor_ = value & 0x3FFFFF80;
      return true;
    case kAircr:
      if (value >> 16 != kAircrKey) {
        guest_error_ = "write without the key 0x05FA in VECTKEY, ignored";
        return true;
      }
      // The priority group is taken from each write with the right key, also from one meant as a
      // reset request: 0x05FA0004 requests a reset and sets the group to 0.
      nvic_.set_priority_group(value >> 8 & 7);
      if (value & (1u << 2)) reset_requested_ = true;
      return true;
    case kScr:
      scr_ = value & 0x16;
      return true;
    case kCcr:
      // Keeps the bits that the header's accessors and unprivileged_write_allowed() test (0, 1, 3,
      // 4 and 9) among others; the rest read back as 0.
      ccr_ = value & 0x31B;
      return true;
    case kShcsr:
      shcsr_ = value & shcsr::kEnables;
      // The enables are stored for reading back and also passed to the Nvic, so both must change
      // together. Active bits in the value are ignored.
      nvic_.set_enabled(kMemManage, value & shcsr::kMemManageEnable);
      nvic_.set_enabled(kBusFault, value & shcsr::kBusFaultEnable);
      nvic_.set_enabled(kUsageFault, value & shcsr::kUsageFaultEnable);
      // The pending bits are read-write: software may pend or clear a system handler.
      set_pending(kSvCall, value & shcsr::kSvCallPended);
      // Unlike in the set-pending banks, a 0 here clears. Firmware that wants to change an enable
      // must read, modify and write back, or it drops a pended fault.
      set_pending(kMemManage, value & shcsr::kMemManagePended);
      set_pending(kBusFault, value & shcsr::kBusFaultPended);
      set_pending(kUsageFault, value & shcsr::kUsageFaultPended);
      return true;
    case kDfsr:
      dfsr_ &= ~value;  // write one to clear
      return true;
    case kActlr:
    case kAfsr:
    case kCpacr:
      return true;  // nothing implemented behind them
    case kHfsr:
      hfsr_ &= ~value;
      return true;
    case kMmfar:
      mmfar_ = value;
      return true;
    case kBfar:
      bfar_ = value;
      return true;
    case kStir:
      // The number is an interrupt, not an exception: 5 pends kFirstIrq + 5. Numbers beyond the
      // device's interrupts are accepted without effect.
      if ((value & 0x1FF) < kDeviceIrqCount)
        nvic_.set_pending(kFirstIrq + static_cast<int>(value & 0x1FF));
      return true;
    case kIctr:
    case kCpuidOffset:
      guest_error_ = kReadOnlyWrite;
      return true;
    default:
      if (id_register(offset)) {
        guest_error_ = kReadOnlyWrite;
        return true;
      }
      return false;
  }
}

// Makes the pending state follow a register bit in both directions. The ISPR and ICPR paths call
// the Nvic directly, since there a 0 must change nothing.
void SystemControlSpace::set_pending(int exception, bool on) {
  if (on) {
    nvic_.set_pending(exception);
  } else {
    nvic_.clear_pending(exception);
  }
}

}  // namespace velmor
