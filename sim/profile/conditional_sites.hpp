// The conditional instructions of an image, found by decoding the code the line table covers:
// B<c>, CBZ, CBNZ and every instruction an IT governs with a condition. Coverage reports each
// as a branch with its taken and not-taken counts, also where it never ran.
#pragma once
#include <cstdint>
#include <vector>

#include "core/code_reader.hpp"
#include "profile/debug_info.hpp"

namespace velmor::profile {

struct ConditionalSite {
  std::uint32_t address = 0;
  SourceLine where;
};

// In address order. `fetch` reads the image's code.
std::vector<ConditionalSite> find_conditional_sites(const DebugInfo& info,
                                                    const HalfwordFetch& fetch);

}  // namespace velmor::profile
