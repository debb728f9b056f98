// The System Control Space at 0xE000E000: the NVIC registers (ISER, ICER, ISPR, ICPR, IABR,
// IPR, STIR) and the part of the System Control Block a core needs (CPUID, ICSR, VTOR, AIRCR,
// SCR, CCR, SHPR, SHCSR and the fault status registers), with the SysTick timer at 0x010-0x01F
// (core/systick.hpp): every access to the space goes through here.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/nvic.hpp"
#include "core/systick.hpp"

namespace velmor {

inline constexpr std::uint32_t kScsBase = 0xE000E000;
inline constexpr std::uint32_t kScsSize = 0x1000;

// Fault status bits, as the CFSR and HFSR report them.
namespace fault_status {
inline constexpr std::uint32_t kInstructionAccessViolation = 1u << 0;  // IACCVIOL
inline constexpr std::uint32_t kInstructionBusError = 1u << 8;         // IBUSERR
inline constexpr std::uint32_t kPreciseBusError = 1u << 9;             // PRECISERR
inline constexpr std::uint32_t kBusFaultAddressValid = 1u << 15;
inline constexpr std::uint32_t kStackingBusError = 1u << 12;  // STKERR
inline constexpr std::uint32_t kUnstackingBusError = 1u << 11;
inline constexpr std::uint32_t kUndefinedInstruction = 1u << 16;
inline constexpr std::uint32_t kInvalidState = 1u << 17;
inline constexpr std::uint32_t kInvalidPc = 1u << 18;     // bad EXC_RETURN
inline constexpr std::uint32_t kNoCoprocessor = 1u << 19;  // NOCP
inline constexpr std::uint32_t kUnaligned = 1u << 24;     // UNALIGNED
inline constexpr std::uint32_t kDivideByZero = 1u << 25;  // DIVBYZERO
inline constexpr std::uint32_t kForced = 1u << 30;        // HFSR: escalated to HardFault
inline constexpr std::uint32_t kVectorTable = 1u << 1;    // HFSR: vector fetch failed
inline constexpr std::uint32_t kDebugEvent = 1u << 31;    // HFSR: BKPT without a debugger
}  // namespace fault_status

// Bits of the Interrupt Control and State Register (ICSR).
namespace icsr {
inline constexpr std::uint32_t kNmiPendSet = 1u << 31;   // NMIPENDSET
inline constexpr std::uint32_t kPendSvSet = 1u << 28;    // PENDSVSET
inline constexpr std::uint32_t kPendSvClear = 1u << 27;  // PENDSVCLR
inline constexpr std::uint32_t kPendStSet = 1u << 26;    // PENDSTSET: SysTick
inline constexpr std::uint32_t kPendStClear = 1u << 25;  // PENDSTCLR
inline constexpr std::uint32_t kIsrPending = 1u << 22;   // ISRPENDING: a device interrupt pends
inline constexpr unsigned kVectPendingShift = 12;        // VECTPENDING
inline constexpr std::uint32_t kRetToBase = 1u << 11;    // RETTOBASE
}  // namespace icsr

// Bits of the System Handler Control and State Register (SHCSR).
namespace shcsr {
inline constexpr std::uint32_t kMemManageActive = 1u << 0;
inline constexpr std::uint32_t kBusFaultActive = 1u << 1;
inline constexpr std::uint32_t kUsageFaultActive = 1u << 3;
inline constexpr std::uint32_t kSvCallActive = 1u << 7;
inline constexpr std::uint32_t kMonitorActive = 1u << 8;
inline constexpr std::uint32_t kPendSvActive = 1u << 10;
inline constexpr std::uint32_t kSysTickActive = 1u << 11;
inline constexpr std::uint32_t kUsageFaultPended = 1u << 12;
inline constexpr std::uint32_t kMemManagePended = 1u << 13;
inline constexpr std::uint32_t kBusFaultPended = 1u << 14;
inline constexpr std::uint32_t kSvCallPended = 1u << 15;
inline constexpr std::uint32_t kMemManageEnable = 1u << 16;
inline constexpr std::uint32_t kBusFaultEnable = 1u << 17;
inline constexpr std::uint32_t kUsageFaultEnable = 1u << 18;
inline constexpr std::uint32_t kEnables = kMemManageEnable | kBusFaultEnable | kUsageFaultEnable;
}  // namespace shcsr

class SystemControlSpace {
 public:
  SystemControlSpace(Nvic& nvic, SysTick& systick) : nvic_(nvic), systick_(systick) {}
  void reset();

  // Offsets from kScsBase. Nothing when no register answers at that offset and width.
  // peek() reads as a debugger does, without the side effects of a read (COUNTFLAG).
  std::optional<std::uint32_t> read(std::uint32_t offset, unsigned width);
  std::optional<std::uint32_t> peek(std::uint32_t offset, unsigned width) const;
  bool write(std::uint32_t offset, unsigned width, std::uint32_t value);
  // What the last write() did that the core lets pass but the firmware surely did not mean (a
  // guest error, core/guest_errors.hpp), or empty.
  std::string_view guest_error() const { return guest_error_; }

  // For the trace: "NVIC", "SCB" or "SCS", and the register ("ISER[0]", "ICSR").
  static std::string_view block_name(std::uint32_t offset);
  static std::string_view register_name(std::uint32_t offset);

  std::uint32_t vtor() const { return vtor_; }
  bool stack_align_8() const { return (ccr_ & (1u << 9)) != 0; }
  bool nonbase_thread_enable() const { return (ccr_ & 1u) != 0; }
  bool divide_by_zero_traps() const { return (ccr_ & (1u << 4)) != 0; }
  bool unaligned_traps() const { return (ccr_ & (1u << 3)) != 0; }
  // Unprivileged code may write STIR when CCR.USERSETMPEND allows it, and nothing else here.
  bool unprivileged_write_allowed(std::uint32_t offset) const;
  void set_active_vector(int exception) { active_vector_ = exception; }
  // AIRCR.SYSRESETREQ was written; cleared by reading.
  bool take_reset_request();
  bool reset_requested() const { return reset_requested_; }

  void record_fault(std::uint32_t cfsr_bits, std::optional<std::uint32_t> bus_address);
  void record_hard_fault(std::uint32_t hfsr_bits) { hfsr_ |= hfsr_bits; }

 private:
  std::optional<std::uint32_t> read_control_block(std::uint32_t offset, unsigned width) const;
  bool write_control_block(std::uint32_t offset, unsigned width, std::uint32_t value);
  std::uint32_t read_icsr() const;
  void set_pending(int exception, bool on);
  void write_icsr(std::uint32_t value);
  std::uint32_t read_priority_bytes(int first_exception, unsigned count) const;
  void write_priority_bytes(int first_exception, unsigned count, std::uint32_t value);

  Nvic& nvic_;
  SysTick& systick_;
  std::uint32_t vtor_ = 0;
  std::uint32_t scr_ = 0;
  std::uint32_t ccr_ = 0;
  std::uint32_t shcsr_ = 0;
  std::uint32_t cfsr_ = 0;
  std::uint32_t hfsr_ = 0;
  std::uint32_t dfsr_ = 0;
  std::uint32_t bfar_ = 0;
  std::uint32_t mmfar_ = 0;
  int active_vector_ = 0;
  bool reset_requested_ = false;
  std::string_view guest_error_;
};

}  // namespace velmor
