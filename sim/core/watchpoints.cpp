// Watchpoints: a Unicorn memory hook over each watched range stops the run after the
// instruction that made the access, so that a debugger sees the value it wrote.
#include <algorithm>

#include "core/machine_impl.hpp"

namespace velmor {

namespace {

void on_watched_access(uc_engine*, uc_mem_type type, std::uint64_t address, int, std::int64_t,
                       void* user) {
  auto& m = *static_cast<Machine::Impl*>(user);
  if (m.watch_triggered) return;
  bool write = type == UC_MEM_WRITE;
  for (const auto& w : m.watchpoints) {
    if (address < w.address || address >= std::uint64_t{w.address} + w.size) continue;
    bool wanted = w.kind == WatchKind::Access || (w.kind == WatchKind::Write) == write;
    if (!wanted) continue;
    m.watch_hit = WatchHit{static_cast<std::uint32_t>(address), w.kind, m.current_pc};
    m.watch_triggered = true;
    m.end_slice_after_this_instruction();
    return;
  }
}

}  // namespace

void Machine::add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  auto& m = *impl_;
  m.catch_up();
  m.idle_loop.active = false;  // its rounds must not be skipped past the watchpoint
  int types = kind == WatchKind::Write  ? UC_HOOK_MEM_WRITE
              : kind == WatchKind::Read ? UC_HOOK_MEM_READ
                                        : UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE;
  uc_hook hook;
  std::uint64_t last = std::uint64_t{address} + std::max<std::uint32_t>(size, 1) - 1;
  if (uc_hook_add(m.uc, &hook, types, reinterpret_cast<void*>(&on_watched_access), &m, address,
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
