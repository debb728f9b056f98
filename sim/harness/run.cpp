#include "harness/run.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmor {

bool run_to_symbol(Machine& m, std::string_view symbol, Tick budget) {
  auto s = m.symbols().find(symbol);
  if (!s) throw std::runtime_error("no symbol '" + std::string(symbol) + "' in the firmware");
  const std::uint32_t target = s->address & ~1u;
  const Tick deadline = m.now() + budget;
  // Standing on it already: leave it first, so that the run reaches it anew.
  if (m.reg(15) == target) m.step();
  m.add_breakpoint(target);
  bool reached = false;
  while (m.now() < deadline) {
    StopReason why = m.run_until(deadline);
    if (why == StopReason::Breakpoint && m.reg(15) == target) {
      reached = true;
      break;
    }
    // Other breakpoints and watchpoints do not end the run; anything else does.
    if (why != StopReason::Breakpoint && why != StopReason::Watchpoint) break;
  }
  m.remove_breakpoint(target);
  return reached;
}

bool run_until_condition(Machine& m, const std::function<bool()>& done, Tick budget,
                         Tick check_every) {
  if (check_every == 0) throw std::invalid_argument("check_every must be at least one tick");
  const Tick deadline = m.now() + budget;
  while (!done()) {
    if (m.now() >= deadline) return false;
    StopReason why = m.run_until(std::min(deadline, m.now() + check_every));
    if (why == StopReason::Locked || why == StopReason::Requested) return done();
  }
  return true;
}

}  // namespace velmor
