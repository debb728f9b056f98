// The breakpoints and watchpoints one debugger set (packets Z0-Z4 and z0-z4), counted so that
// GDB may insert the same one twice (a `break` and an `hbreak` at one address) and remove it
// one at a time, and so that all of them can be taken out when the debugger leaves.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>

#include "gdb/debug_target.hpp"

namespace velmor::gdb {

class DebugPoints {
 public:
  explicit DebugPoints(DebugTarget& target) : target_(target) {}

  // "TYPE,ADDR,KIND" after the Z or z. False for a malformed or refused request, or for a
  // removal of something that is not there.
  bool insert(std::string_view args);
  bool remove(std::string_view args);
  // Takes every one of them out of the target.
  void release();

 private:
  using WatchKey = std::tuple<std::uint32_t, std::uint32_t, WatchKind>;

  DebugTarget& target_;
  std::map<std::uint32_t, int> breakpoints_;  // address -> insertions
  std::map<WatchKey, int> watchpoints_;       // (address, length, kind) -> insertions
};

}  // namespace velmor::gdb
