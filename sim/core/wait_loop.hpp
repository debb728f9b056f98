// Finds the loops a core waits in: a short backward loop whose iterations only load, compare
// and branch. Such a loop that leaves every register as it found it, and touches no device,
// spins unchanged until an event or an interrupt, so the machine may skip its iterations
// (idle fast-forward) or, in a handler, report a lockup.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/code_reader.hpp"

namespace velmor {

inline constexpr std::uint32_t kMaxLoopBytes = 32;

// What the instructions of a loop body say, read from memory by `fetch`.
struct LoopBody {
  unsigned instructions = 0;
  bool branch_to_self = false;  // a single "b ." instruction
};
// Nothing when an instruction between head and the branch at tail may store, call, change
// the stack or the masks, or is not understood; the body must end in a branch to head.
std::optional<LoopBody> decode_wait_loop(std::uint32_t head, std::uint32_t tail,
                                         const HalfwordFetch& fetch);

// Watches the stream of executed addresses (from the code hook, so it must be cheap).
class WaitLoopDetector {
 public:
  // Call when a slice starts: the previous address no longer precedes the next one.
  void restart() { last_ = 0xFFFFFFFF; }
  // True when execution should stop before `address`: a loop head worth checking, or the
  // end of the iteration being probed.
  bool observe(std::uint32_t address) {
    std::uint32_t previous = last_;
    last_ = address;
    if (address > previous || previous - address > kMaxLoopBytes) return false;
    // Another round of the loop being counted, short of the rounds it must spin: the common
    // case, decided here without a call.
    if (!probing_ && address == head_ && previous == tail_ && rounds_ + 1 < rounds_wanted_) {
      ++rounds_;
      return false;
    }
    return backward_branch(address, previous);
  }

  // A taken backward branch from `from` to `target`, for a core that reports only those.
  // `quiet_rounds` more rounds of the loop being counted came before it unreported (see
  // quiet_rounds()): each is counted as observe() would have.
  bool observe_branch(std::uint32_t from, std::uint32_t target, std::uint32_t quiet_rounds = 0) {
    rounds_ += quiet_rounds;
    last_ = from;
    return observe(target);
  }
  // How many more rounds of the branch from `from` to `target` would each be counted and go
  // on, with no stop: the rounds a core may take without reporting them.
  std::uint32_t quiet_rounds(std::uint32_t from, std::uint32_t target) const {
    if (probing_ || target != head_ || from != tail_ || rounds_ + 1 >= rounds_wanted_) return 0;
    return rounds_wanted_ - rounds_ - 1;
  }

  std::uint32_t head() const { return head_; }
  std::uint32_t tail() const { return tail_; }
  bool probing() const { return probing_; }
  void begin_probe() { probing_ = true; }
  void end_probe() { probing_ = false; }
  // The loop is not idle now; look again only after many more rounds.
  void reject();
  // Forget everything (new firmware, reset).
  void clear();

 private:
  bool backward_branch(std::uint32_t address, std::uint32_t previous);
  unsigned rounds_needed(std::uint32_t head) const;

  struct Rejection {
    std::uint32_t head = 0xFFFFFFFF;
    unsigned count = 0;
  };
  std::uint32_t last_ = 0xFFFFFFFF;
  std::uint32_t head_ = 0xFFFFFFFF;
  std::uint32_t tail_ = 0;
  unsigned rounds_ = 0;
  unsigned rounds_wanted_ = 0;  // rounds_needed(head_), as of its last change
  bool probing_ = false;
  std::array<Rejection, 8> rejections_{};
  unsigned next_rejection_ = 0;
};

}  // namespace velmor
