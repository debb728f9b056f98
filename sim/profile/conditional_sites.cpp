/*
 * Decodes the code of the line ranges in order, carrying the IT state from one instruction to the
 * next, and records each conditional instruction with its range's source line.
 */
#include "profile/conditional_sites.hpp"

namespace velmor::profile {

std::vector<ConditionalSite> find_conditional_sites(const DebugInfo& info,
                                                    const HalfwordFetch& fetch) {
  std::vector<ConditionalSite> sites;
  std::uint32_t expected = 0;  // where the previous range ended
  std::uint8_t itstate = 0;
  for (const LineRange& range : info.ranges()) {
    if (range.begin != expected) itstate = 0;  // an IT block does not reach across a gap
    std::uint32_t at = range.begin;
    while (at < range.end) {
      if (info.is_data(at)) {
        itstate = 0;
        at += 2;
        continue;
      }
      const auto first = fetch(at);
      // Unreadable code ends only this range; the next is still walked.
      if (!first) break;
      const unsigned size = cpu::instruction_size(*first);
      const auto second = size == 4 ? fetch(at + 2) : std::optional<std::uint16_t>(0);
      if (!second) break;
      const cpu::Instruction in = cpu::decode(*first, *second, cpu::it_position(itstate));
      // Inside an IT block the block's condition decides, so BKPT, which runs regardless, is left
      // out.
      const bool governed = itstate != 0 && cpu::it_condition(itstate) != cpu::Condition::Always &&
                            in.op != cpu::Op::Bkpt;
      if (governed || (itstate == 0 && in.is_conditional_branch())) {
        sites.push_back({at, range.where});
      }
      // A new IT loads its condition above its mask: 1 and 8 give 0x18.
      itstate = in.is_it() ? static_cast<std::uint8_t>(static_cast<unsigned>(in.cond) << 4 | in.imm)
                           : cpu::it_advance(itstate);
      at += size;
    }
    expected = range.end;
  }
  return sites;
}

}  // namespace velmor::profile
