// Host code for the runs of a block, placed in the arena (translation.hpp makes it).
#include "cpu/translator.hpp"

#if defined(__x86_64__)
#include "cpu/translation.hpp"

namespace velmor::cpu {

using translation::BlockTranslation;

// Tries a run at each entry in turn: a start that gives no code moves on by one entry, while a run
// that was made is skipped whole, so runs never overlap.
std::vector<Translated> Translator::translate(std::span<const Entry> block,
                                              EntryKind (*kind)(const Entry&)) {
  std::vector<Translated> made;
  if (!arena_.usable()) return made;
  for (std::size_t k = 0; k < block.size();) {
    BlockTranslation translation(block, k, kind, memory_);
    const auto code = translation.translate();
    if (!code) {
      ++k;
      continue;
    }
    // The entry's present handler is stored with the code, which is where original() finds it
    // again.
    const std::uint8_t* placed = arena_.add(*code, reinterpret_cast<std::uintptr_t>(block[k].run));
    // A full arena ends the search, but the runs already placed are still returned.
    if (!placed) break;
    made.push_back({k, reinterpret_cast<Handler>(const_cast<std::uint8_t*>(placed))});
    k = translation.end();
  }
  return made;
}

bool Translator::made(Handler handler) const {
  return arena_.holds(reinterpret_cast<const void*>(handler));
}

Handler Translator::original(Handler code) const {
  return reinterpret_cast<Handler>(CodeArena::noted(reinterpret_cast<const std::uint8_t*>(code)));
}

}  // namespace velmor::cpu

#else  // not x86-64: the entries run as they are

namespace velmor::cpu {

std::vector<Translated> Translator::translate(std::span<const Entry>, EntryKind (*)(const Entry&)) {
  return {};
}
bool Translator::made(Handler) const {
  return false;
}
// No handler counts as host code here, so each one is its own original.
Handler Translator::original(Handler code) const {
  return code;
}

}  // namespace velmor::cpu

#endif
