// Watchpoints: a Unicorn memory hook over each watched range stops the run after the
// instruction that made the access, so that a debugger sees the value it wrote.
#include <algorithm>

#include "core/machine_impl.hpp"

namespace velmor {

namespace {

// The hook of a watchpoint starts this many bytes before it, so that a word access whose
// first byte lies before the watched range still reaches it.
constexpr std::uint32_t kWidestAccess = 4;

void on_watched_access(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t,
                       void* user) {
  auto& m = *static_cast<Machine::Impl*>(user);
  if (m.watch_triggered) return;
  bool write = type == UC_MEM_WRITE;
  const std::uint64_t end = address + static_cast<std::uint64_t>(std::max(size, 1));
  for (const auto& w : m.watchpoints) {
    // Any overlap counts: a word store covers the watched byte inside it.
    if (end <= w.address || address >= std::uint64_t{w.address} + w.size) continue;
    bool wanted = w.kind == WatchKind::Access || (w.kind == WatchKind::Write) == write;
    if (!wanted) continue;
    // The first watched byte touched, which is what a debugger matches its watchpoint by.
    auto touched = static_cast<std::uint32_t>(std::max<std::uint64_t>(address, w.address));
    m.watch_hit = WatchHit{touched, w.kind, m.current_pc};
    m.watch_triggered = true;
    m.end_slice_after_this_instruction();
    return;
  }
}

}  // namespace

void Machine::add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  auto& m = *impl_;
  m.idle_loop.active = false;  // its rounds must not be skipped past the watchpoint
  int types = kind == WatchKind::Write  ? UC_HOOK_MEM_WRITE
              : kind == WatchKind::Read ? UC_HOOK_MEM_READ
                                        : UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE;
  uc_hook hook;
  std::uint64_t first = address >= kWidestAccess - 1 ? address - (kWidestAccess - 1) : 0;
  std::uint64_t last = std::uint64_t{address} + std::max<std::uint32_t>(size, 1) - 1;
  if (uc_hook_add(m.uc, &hook, types, reinterpret_cast<void*>(&on_watched_access), &m, first,
                  last) != UC_ERR_OK) {
    throw std::runtime_error("cannot watch this address");
  }
  m.watchpoints.push_back({address, std::max<std::uint32_t>(size, 1), kind, hook});
}

void Machine::remove_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  auto& m = *impl_;
  auto it = std::find_if(m.watchpoints.begin(), m.watchpoints.end(), [&](const Watchpoint& w) {
    return w.address == address && w.size == std::max<std::uint32_t>(size, 1) && w.kind == kind;
  });
  if (it == m.watchpoints.end()) return;
  uc_hook_del(m.uc, it->hook);
  m.watchpoints.erase(it);
}

}  // namespace velmor
