// An ARMv7-M (Cortex-M3) core: Thumb-2 without floating point, no MPU. It decodes straight-line
// blocks once (cpu/decode.hpp, cpu/block_cache.hpp) and interprets them, counting every
// instruction, so that a run ends on exactly the instruction its budget allows. On x86-64 the
// common instructions of blocks in flash also run as host code (cpu/translator.hpp), which
// leaves for the interpreter wherever a rule needs more than the fast way.
//
// The core executes instructions and nothing else. Exceptions (entry, return, escalation),
// time and devices belong to the machine above it: the core stops and says why (Exit), and
// the machine acts on that and runs it again. Each instruction checks its own rules
// (alignment, division by zero, privilege, the coprocessor space), inside IT blocks too, and
// a failed check stops the core before the instruction with the fault it raised.
//
// Flash and SRAM are host arrays the core reads and writes directly; every other address goes
// to the SystemBus, at the moment the instruction makes the access.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cpu/registers.hpp"

namespace velmor::cpu {

// What the core reaches beyond flash and SRAM: the peripherals, the bit-band aliases, the
// System Control Space, and addresses where nothing answers. Implemented by the machine.
class Observer;

class SystemBus {
 public:
  virtual ~SystemBus() = default;
  // Width in bytes (1, 2, 4); `privileged` is false for an unprivileged access (Thread mode
  // with nPRIV set, or LDRT/STRT). Nothing (a read) or false (a write) is a precise bus error.
  virtual std::optional<std::uint32_t> read(std::uint32_t address, unsigned width,
                                            bool privileged) = 0;
  virtual bool write(std::uint32_t address, unsigned width, std::uint32_t value,
                     bool privileged) = 0;
  // A taken branch from `from` back to `target` at most 32 bytes before it (or to itself): a
  // loop that may be a wait loop. The answer may stop the core before `target`
  // (Exit::LoopHead), or let it take `quiet_rounds` more rounds of this same branch without
  // asking; the next call says how many of those it took (`quiet_rounds_taken`), so that the
  // machine counts every round as if it had been asked at each.
  struct LoopAnswer {
    bool stop = false;
    std::uint32_t quiet_rounds = 0;
  };
  virtual LoopAnswer backward_branch(std::uint32_t from, std::uint32_t target,
                                     std::uint32_t quiet_rounds_taken) = 0;
  // In Handler mode the instruction at `pc` (executed, counted) wrote EXC_RETURN `value` to
  // the PC. The machine may make the return at once: then the run goes on from the PC it set
  // (GoOn), or ends there with Exit::Budget (EndRun). By default it does not (Later): the run
  // ends with Exit::ExceptionReturn and the machine returns after it.
  enum class Return { Later, GoOn, EndRun };
  virtual Return exception_return(std::uint32_t value, std::uint32_t pc) {
    (void)value;
    (void)pc;
    return Return::Later;
  }
};

// Why an instruction did not execute.
enum class FaultKind : std::uint8_t {
  BusRead,         // a data read nothing answered: PRECISERR, BFAR = address
  BusWrite,        // a data write nothing answered (a store to flash too)
  FetchBus,        // instruction fetch where nothing is: IBUSERR
  FetchNoExecute,  // instruction fetch from an execute-never region: IACCVIOL (MemManage)
  Unaligned,       // UNALIGNED: LDM/STM/LDRD/STRD/exclusives always, LDR/STR(H) with UNALIGN_TRP
  DivideByZero,    // DIVBYZERO with DIV_0_TRP
  Undefined,       // UNDEFINSTR: UDF and every encoding that is not an ARMv7-M instruction
  NoCoprocessor,   // NOCP: coprocessor and floating-point instructions
  InvalidState,    // INVSTATE: executing with EPSR.T clear
};

struct Fault {
  FaultKind kind = FaultKind::Undefined;
  std::uint32_t pc = 0;       // the instruction that faulted (r[15] holds it too)
  std::uint32_t address = 0;  // the data or fetch address, for the bus and alignment faults
  std::uint8_t width = 0;     // bytes of the failed data access
};

enum class ExitKind : std::uint8_t {
  Budget,           // the budget was used up (or lowered to what has run: limit_budget()), or
                    // the machine ended the run at an exception return it made
  Fault,            // see Exit::fault; the faulting instruction is not counted
  Svc,              // SVC executed (counted); r[15] is the instruction after it
  Bkpt,             // BKPT (counted); r[15] still holds it, Exit::value its immediate
  Wfi,              // WFI executed (counted); the core should sleep
  ExceptionReturn,  // in Handler mode a BX/POP/LDM/LDR wrote 0xFxxxxxxx to the PC (counted)
                    // and the machine did not make the return (SystemBus::exception_return);
                    // Exit::value is that EXC_RETURN; r[15] is the address of the branch
  Breakpoint,       // r[15] is at a breakpoint, not executed
  LoopHead,         // SystemBus::backward_branch asked to stop; r[15] is the loop's head
  Watchpoint,       // the last instruction (counted) accessed a watched range: Exit::watch
                    // (an instruction that also ends the run otherwise, an SVC or a return,
                    // exits with that kind and its hit in Exit::watch)
  Unmask,           // an instruction that may lower PRIMASK, FAULTMASK or BASEPRI executed
};

// A range of memory the debugger watches; any overlap with an access counts.
struct Watch {
  std::uint32_t address = 0;
  std::uint32_t size = 1;
  bool on_read = false;
  bool on_write = true;
};

struct WatchHit {
  std::uint32_t address = 0;  // the first watched byte the access touched
  bool write = false;
  std::uint32_t pc = 0;  // the instruction that made the access
};

struct Exit {
  ExitKind kind = ExitKind::Budget;
  std::uint64_t executed = 0;  // instructions this run executed
  Fault fault{};
  WatchHit watch{};
  std::uint32_t value = 0;
};

// System control bits the core's own checks read (the SCS owns them).
struct CoreConfig {
  bool unaligned_trap = false;        // CCR.UNALIGN_TRP
  bool divide_by_zero_trap = false;   // CCR.DIV_0_TRP
  std::uint8_t priority_mask = 0xE0;  // the implemented bits of a priority (BASEPRI)
};

class Cpu {
 public:
  Cpu(std::span<std::uint8_t> flash, std::uint32_t flash_base, std::span<std::uint8_t> sram,
      std::uint32_t sram_base, SystemBus& bus);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  Registers& regs() { return regs_; }
  const Registers& regs() const { return regs_; }
  void set_config(const CoreConfig& config);

  // Runs up to `budget` instructions from r[15]. With `resume` set, a breakpoint at the first
  // instruction is stepped over (the run resumes from it).
  Exit run(std::uint64_t budget, bool resume = false);
  // While a run is in progress (from a SystemBus call): instructions finished so far, so the
  // instruction making the access is number executed() of the run (from 0).
  std::uint64_t executed() const;
  // From a SystemBus call: end the run once `count` instructions of it have executed, but
  // never before the one making the access (an event is due sooner, an interrupt may be
  // taken, a reset was asked for).
  void limit_budget(std::uint64_t count);
  // During a SystemBus call: the address of the instruction making the access (the other
  // registers may be stale then). After a run: the instruction it last executed or stopped at.
  std::uint32_t current_pc() const;
  // Both at once, for a SystemBus call that needs both (the machine's time and trace of an
  // access).
  struct AccessPoint {
    std::uint64_t executed;
    std::uint32_t pc;
  };
  AccessPoint access_point() const;

  // Code changed outside the core (a load, a debugger write): drop what was decoded there.
  // The core's own stores into decoded SRAM code drop it by themselves.
  void invalidate(std::uint32_t address, std::uint32_t size);
  void set_breakpoints(std::vector<std::uint32_t> addresses);
  // Accesses by the core's instructions only (not read32/write32 below) are watched.
  void set_watchpoints(std::vector<Watch> watches);

  // Told of every instruction from now on (cpu/observer.hpp); null for none. With none the
  // interpreter runs as fast as ever; with one, a block at a time without chaining (an
  // instruction a block where an IT block is).
  void set_observer(Observer* observer);

  // The machine forgot what it counted of the loops (a reset, a new image): rounds it let the
  // core take without asking are void.
  void forget_quiet_rounds();

  // The local exclusive monitor (LDREX/STREX); an exception return and CLREX clear it.
  void clear_exclusive_monitor();

  // Memory as the core sees it, for the exception model's stacking and the debugger: flash,
  // SRAM and the SystemBus, privileged. False on a bus error.
  bool read32(std::uint32_t address, std::uint32_t& value);
  bool write32(std::uint32_t address, std::uint32_t value);
  // Consecutive words from `address` as write32 stores them one by one; a block that lies in
  // SRAM (an exception frame) is stored at once, with one look for code decoded there.
  bool write_words(std::uint32_t address, std::span<const std::uint32_t> words);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  // The registers and the configuration live in the execution state, beside the memory views
  // the instruction handlers use.
  Registers& regs_;
  CoreConfig& config_;
};

}  // namespace velmor::cpu
