// The long form of the oracle tests runs when VELMOR_SOAK is set to anything but 0 or nothing
// (`make soak`).
#pragma once
#include <cstdlib>
#include <string_view>

namespace velmor::oracle {

inline bool soak() {
  const char* v = std::getenv("VELMOR_SOAK");
  return v && *v && std::string_view(v) != "0";
}

}  // namespace velmor::oracle
