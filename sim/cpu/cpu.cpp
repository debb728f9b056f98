// The run loop: block after block from the cache, each run whole (or the part of it the budget
// allows); then whatever the entry that left the block asked for (a fault, a stop, dropped code,
// a lowered budget).
//
// The path of one instruction: BlockCache::get() finds or decodes the block at r[15]
// (decode.cpp, then handler_for() picks the handler of each instruction); the loop below
// calls the first entry's handler (execute_*.cpp), which reads and writes the registers and
// memory (memory.hpp: flash and SRAM directly, the rest through the SystemBus) and then calls
// the next entry's handler, until one leaves the block with r[15] set. In a flash block, an entry
// that starts a run of translated instructions has host code as its handler (translator.hpp):
// the same protocol, the instructions run natively, and on through the entries after them.
#include "cpu/cpu.hpp"

#include <algorithm>

#include "cpu/block_cache.hpp"
#include "cpu/core_state.hpp"
#include "cpu/memory.hpp"
#include "cpu/observed_run.hpp"

namespace velmor::cpu {

// Instructions that blocks entered one from another may run before the run loop looks again
// (each block is a call deep when the compiler does not turn the handlers' calls into jumps).
constexpr std::uint64_t kChainedInstructions = 1024;

struct Cpu::Impl {
  Impl(std::span<std::uint8_t> flash, std::uint32_t flash_base, std::span<std::uint8_t> sram,
       std::uint32_t sram_base, SystemBus& bus)
      : cache(flash, flash_base, sram, sram_base, s.sram_code_page_count) {
    s.flash = flash.data();
    s.flash_base = flash_base;
    s.flash_size = static_cast<std::uint32_t>(flash.size());
    s.sram = sram.data();
    s.sram_base = sram_base;
    s.sram_size = static_cast<std::uint32_t>(sram.size());
    s.sram_code_pages = cache.sram_code_pages();
    s.cache = &cache;
    s.flash_starts = cache.flash_starts();
    s.bus = &bus;
    open_fast_paths();
  }

  void open_fast_paths() {
    const bool watching = !s.watches.empty();
    s.fast_flash_size = watching ? 0 : s.flash_size;
    s.fast_sram_size = watching ? 0 : s.sram_size;
    for (const unsigned width : {1u, 2u, 4u}) {
      const bool open = !watching && (width == 1 || !s.config.unaligned_trap);
      s.sram_end[width] = open && s.sram_size >= width ? s.sram_size - width + 1 : 0;
      s.flash_end[width] = open && s.flash_size >= width ? s.flash_size - width + 1 : 0;
    }
  }

  // Code stored into while a block runs is dropped once the block is left.
  void drop_code(std::uint32_t address, std::uint32_t size) {
    if (!s.running) {
      cache.invalidate(address, size);
      return;
    }
    note_code_store(s, address, size);
  }

  Exit run(std::uint64_t budget, bool resume);
  // After the block was left with something pending: true when the run ends (exit set).
  bool settle(Exit& exit);

  CoreState s;
  BlockCache cache;
  std::uint64_t executed = 0;
};

bool Cpu::Impl::settle(Exit& exit) {
  s.pending = false;
  if (s.code_written) {
    s.code_written = false;
    cache.invalidate(s.dirty_begin, s.dirty_end - s.dirty_begin);
  }
  if (s.faulted) {
    exit.kind = ExitKind::Fault;
    exit.fault = s.fault;
    return true;
  }
  if (s.stopping && s.stop_kind == ExitKind::ExceptionReturn && !s.watch_hit) {
    // The machine may return at once, and the run go on from where it returned to.
    s.current = nullptr;
    const SystemBus::Return made = s.bus->exception_return(s.stop_value, s.left->pc);
    if (made != SystemBus::Return::Later) {
      s.stopping = false;
      if (made == SystemBus::Return::EndRun) s.budget = s.done;
      return false;
    }
  }
  if (s.stopping) {
    exit.kind = s.stop_kind;
    exit.value = s.stop_value;
    if (s.watch_hit) exit.watch = s.watch;
    return true;
  }
  if (s.watch_hit) {
    exit.kind = ExitKind::Watchpoint;
    exit.watch = s.watch;
    return true;
  }
  return false;  // a lowered budget is seen at the top of the loop
}

Exit Cpu::Impl::run(std::uint64_t budget, bool resume) {
  Exit exit;
  s.budget = budget;
  s.done = 0;
  s.running = true;
  s.current = nullptr;
  s.pending = s.stopping = s.faulted = s.watch_hit = s.skipped = false;
  s.step_over_breakpoint = resume;
  std::uint32_t last_pc = s.r.r[15];
  for (;;) {
    const std::uint64_t room = s.budget - s.done;  // the budget may have been lowered
    if (s.done >= s.budget) {
      exit.kind = ExitKind::Budget;
      break;
    }
    const std::uint32_t pc = last_pc = s.r.r[15];
    Observer* const observer = s.observer;
    const Entry* first;
    if (s.r.itstate == 0 && s.r.thumb) [[likely]] {
      first = cache.get(pc, exit.fault);
      // Observed, a block that starts with what its entries cannot tell runs one instruction.
      if (observer && first && first->told == 0 && first->remaining > 1) [[unlikely]]
        first = cache.get_single(pc, 0, exit.fault);
    } else if (!s.r.thumb) {
      exit.fault = Fault{FaultKind::InvalidState, pc, pc, 0};
      first = nullptr;
    } else {
      // One instruction at a time inside an IT block entered from outside this run (an
      // exception return, a stop) until the IT block is over.
      first = cache.get_single(pc, s.r.itstate, exit.fault);
    }
    if (!first) {
      exit.kind = ExitKind::Fault;
      break;
    }
    std::uint64_t allowed = room;
    // Observed, a block runs as far as its entries can tell.
    if (observer && first->told != 0) [[unlikely]]
      allowed = std::min<std::uint64_t>(room, first->told);
    if (allowed < first->remaining) [[unlikely]] {
      // The budget (or what can be told) ends inside the block: run the part of it allowed.
      first = cache.get_part(first, static_cast<unsigned>(allowed));
    }
    if (s.step_over_breakpoint && !BlockCache::starts_at_breakpoint(first)) {
      s.step_over_breakpoint = false;
    }
    if (observer) [[unlikely]] {
      // One block an iteration: chain_end lets no chain go on from it.
      s.chain_end = s.done;
      if (first->told != 0) {
        first->run(s, *first);
        tell_block(s, *first, *s.left);
      } else {
        const Outcome before = condition_before(s, *first);
        first->run(s, *first);
        tell_observer(s, *first, *s.left, before);
      }
    } else {
      s.chain_end = s.done + std::min(room, kChainedInstructions);
      first->run(s, *first);
    }
    const Entry* left = s.left;
    last_pc = left->pc;
    s.done += left->index + (s.skipped ? 0 : 1);
    s.r.itstate = s.skipped ? left->it_before : left->it_after;
    s.skipped = false;
    if (s.pending && settle(exit)) break;
  }
  s.last_pc = last_pc;
  s.running = false;
  s.current = nullptr;
  s.pending = false;
  if (s.code_written) {
    s.code_written = false;
    cache.invalidate(s.dirty_begin, s.dirty_end - s.dirty_begin);
  }
  executed = s.done;
  exit.executed = s.done;
  return exit;
}

Cpu::Cpu(std::span<std::uint8_t> flash, std::uint32_t flash_base, std::span<std::uint8_t> sram,
         std::uint32_t sram_base, SystemBus& bus)
    : impl_(std::make_unique<Impl>(flash, flash_base, sram, sram_base, bus)),
      regs_(impl_->s.r),
      config_(impl_->s.config) {}

Cpu::~Cpu() = default;

Exit Cpu::run(std::uint64_t budget, bool resume) {
  return impl_->run(budget, resume);
}

std::uint64_t Cpu::executed() const {
  const CoreState& s = impl_->s;
  if (!s.running) return impl_->executed;
  return s.current ? s.done + s.current->index : s.done;
}

Cpu::AccessPoint Cpu::access_point() const {
  const CoreState& s = impl_->s;
  if (s.running && s.current) return {s.done + s.current->index, s.current->pc};
  return {s.running ? s.done : impl_->executed, s.last_pc};
}

std::uint32_t Cpu::current_pc() const {
  const CoreState& s = impl_->s;
  if (s.running && s.current) return s.current->pc;
  return s.last_pc;
}

void Cpu::limit_budget(std::uint64_t count) {
  CoreState& s = impl_->s;
  if (!s.running) return;
  const std::uint64_t floor = executed() + 1;
  s.budget = std::min(s.budget, std::max(count, floor));
  s.chain_end = std::min(s.chain_end, s.budget);
  s.pending = true;
}

void Cpu::invalidate(std::uint32_t address, std::uint32_t size) {
  impl_->drop_code(address, size);
}

void Cpu::set_breakpoints(std::vector<std::uint32_t> addresses) {
  impl_->cache.set_breakpoints(std::move(addresses));
}

// The run loop sets it before every slice; it seldom changes.
void Cpu::set_config(const CoreConfig& config) {
  if (config.unaligned_trap == config_.unaligned_trap &&
      config.divide_by_zero_trap == config_.divide_by_zero_trap &&
      config.priority_mask == config_.priority_mask) {
    return;
  }
  config_ = config;
  impl_->open_fast_paths();
}

void Cpu::set_watchpoints(std::vector<Watch> watches) {
  impl_->s.watches = std::move(watches);
  impl_->open_fast_paths();
}

void Cpu::set_observer(Observer* observer) {
  impl_->s.observer = observer;
}

void Cpu::forget_quiet_rounds() {
  impl_->s.quiet = {};
}

void Cpu::clear_exclusive_monitor() {
  impl_->s.exclusive_open = false;
}

bool Cpu::read32(std::uint32_t address, std::uint32_t& value) {
  CoreState& s = impl_->s;
  const auto host = [&](std::uint8_t* base, std::uint32_t start, std::uint32_t size) {
    return std::uint64_t{address - start} + 4 <= size ? base + (address - start) : nullptr;
  };
  if (const std::uint8_t* p = host(s.sram, s.sram_base, s.sram_size)) {
    value = read_host<4>(p);
    return true;
  }
  if (const std::uint8_t* p = host(s.flash, s.flash_base, s.flash_size)) {
    value = read_host<4>(p);
    return true;
  }
  const auto answer = s.bus->read(address, 4, true);
  if (!answer) return false;
  value = *answer;
  return true;
}

bool Cpu::write32(std::uint32_t address, std::uint32_t value) {
  CoreState& s = impl_->s;
  if (std::uint64_t{address - s.sram_base} + 4 <= s.sram_size) {
    const std::uint32_t offset = address - s.sram_base;
    if (s.sram_code_pages[offset >> kPageShift] | s.sram_code_pages[(offset + 3) >> kPageShift]) {
      impl_->drop_code(address, 4);
    }
    write_host<4>(s.sram + offset, value);
    return true;
  }
  if (std::uint64_t{address - s.flash_base} + 4 <= s.flash_size) return false;
  return s.bus->write(address, 4, value, true);
}

bool Cpu::write_words(std::uint32_t address, std::span<const std::uint32_t> words) {
  CoreState& s = impl_->s;
  const auto bytes = static_cast<std::uint32_t>(4 * words.size());
  const std::uint32_t offset = address - s.sram_base;
  if (words.empty() || std::uint64_t{offset} + bytes > s.sram_size) {
    for (const std::uint32_t word : words) {
      if (!write32(address, word)) return false;
      address += 4;
    }
    return true;
  }
  for (std::uint32_t page = offset >> kPageShift; page <= (offset + bytes - 1) >> kPageShift;
       ++page) {
    if (s.sram_code_pages[page]) {
      impl_->drop_code(address, bytes);
      break;
    }
  }
  std::uint8_t* to = s.sram + offset;
  for (const std::uint32_t word : words) {
    write_host<4>(to, word);
    to += 4;
  }
  return true;
}

}  // namespace velmor::cpu
