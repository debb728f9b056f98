// The memory a wait loop polls: the addresses its loads read, worked out from the loop's code
// and the registers it leaves unchanged. Used to say what a stalled firmware waits for.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmor {

struct PolledLoad {
  std::uint32_t pc = 0;       // the load instruction
  std::uint32_t address = 0;  // what it reads
  unsigned width = 0;         // bytes
};

// The loads of the loop body [head, tail] (tail is its closing branch) whose address does not
// change from round to round: based on a register the body never writes, or on one it loads
// from its literal pool. `reg` gives the core's registers (0-15) as they are now. A load whose
// address the body computes otherwise is left out.
std::vector<PolledLoad> polled_loads(
    std::uint32_t head, std::uint32_t tail,
    const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch,
    const std::function<std::uint32_t(int)>& reg);

// Every load of the loop body [head, tail] with its address, literal loads included, when
// each one's address is known as polled_loads() works it out; nothing when one is not.
std::optional<std::vector<PolledLoad>> round_loads(
    std::uint32_t head, std::uint32_t tail,
    const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch,
    const std::function<std::uint32_t(int)>& reg);

// The loop around `pc`: the closest backward branch at or after `pc`, within the longest wait
// loop the detector looks at, whose target is at or before `pc`. Returns {head, tail}.
std::optional<std::pair<std::uint32_t, std::uint32_t>> loop_around(
    std::uint32_t pc, const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch);

// A loop around `anchor` that may do anything, calls included: the closest backward branch at
// or after `anchor`, within kMaxCallingLoopBytes, whose target is at or before it. For a loop
// that polls through a function (`while (SpiSta(...) & busy)`), anchored at the return address.
inline constexpr std::uint32_t kMaxCallingLoopBytes = 64;
std::optional<std::pair<std::uint32_t, std::uint32_t>> calling_loop_around(
    std::uint32_t anchor, const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch);

// The targets of the BL instructions in [head, tail], in order: the functions a loop calls.
std::vector<std::uint32_t> loop_calls(
    std::uint32_t head, std::uint32_t tail,
    const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch);

}  // namespace velmor
