/*
 * Parses a debugger's point requests and keeps an insertion count for each distinct breakpoint
 * address and watchpoint key. Only the first insertion reaches the target, and only the removal
 * that brings the count to 0 takes the point out again, so the maps list what the target holds for
 * this debugger. release() undoes them all in one go.
 */
#include "gdb/debug_points.hpp"

#include <optional>

#include "gdb/hex.hpp"

namespace velmor::gdb {

namespace {

// Bounds against a client that asks for absurd numbers of them.
constexpr std::size_t kMaxBreakpoints = 256;
constexpr std::size_t kMaxWatchpoints = 64;
constexpr std::uint32_t kMaxWatchLength = 0x8000;

struct PointRequest {
  int type;  // 0 software, 1 hardware breakpoint; 2 write, 3 read, 4 access watchpoint
  std::uint32_t address;
  std::uint32_t kind;  // breakpoint: instruction size; watchpoint: length in bytes
};

std::optional<PointRequest> parse_point(std::string_view args) {
  // The size test has to come before the two index reads. In "2,20000000,4" the type is 2, and
  // address and length are parsed from what follows the first comma.
  if (args.size() < 2 || args[0] < '0' || args[0] > '4' || args[1] != ',') return std::nullopt;
  // Conditions or commands after ';' are not offered in qSupported, so they are refused.
  const auto range = parse_address_length(args.substr(2));
  if (!range) return std::nullopt;
  return PointRequest{args[0] - '0', range->first, range->second};
}

WatchKind watch_kind(int type) {
  // Callers deal with types 0 and 1 first; here they would come out as Access.
  return type == 2 ? WatchKind::Write : type == 3 ? WatchKind::Read : WatchKind::Access;
}

}  // namespace

bool DebugPoints::insert(std::string_view args) {
  const auto point = parse_point(args);
  if (!point) return false;
  if (point->type <= 1) {  // software and hardware breakpoints are the same to the emulator
    auto it = breakpoints_.find(point->address);
    if (it == breakpoints_.end()) {
      // The target is asked before the entry is made; otherwise a refused point would stay in the
      // map and the next insert of it would count as a success. The limit is on distinct
      // addresses, so repeating a known one still works when the map is full.
      if (breakpoints_.size() >= kMaxBreakpoints || !target_.add_breakpoint(point->address)) {
        return false;
      }
      it = breakpoints_.emplace(point->address, 0).first;
    }
    ++it->second;
    return true;
  }
  if (point->kind == 0 || point->kind > kMaxWatchLength) return false;
  // Length and kind are part of the key, so a write and an access watchpoint at one address are
  // counted apart, and a removal has to name the same three values.
  const WatchKey key{point->address, point->kind, watch_kind(point->type)};
  auto it = watchpoints_.find(key);
  if (it == watchpoints_.end()) {
    if (watchpoints_.size() >= kMaxWatchpoints ||
        !target_.add_watchpoint(point->address, point->kind, watch_kind(point->type))) {
      return false;
    }
    it = watchpoints_.emplace(key, 0).first;
  }
  ++it->second;
  return true;
}

bool DebugPoints::remove(std::string_view args) {
  const auto point = parse_point(args);
  if (!point) return false;
  if (point->type <= 1) {
    const auto it = breakpoints_.find(point->address);
    if (it == breakpoints_.end()) return false;
    if (--it->second == 0) {
      target_.remove_breakpoint(point->address);
      breakpoints_.erase(it);
    }
    return true;
  }
  const auto it = watchpoints_.find(WatchKey{point->address, point->kind, watch_kind(point->type)});
  if (it == watchpoints_.end()) return false;
  if (--it->second == 0) {
    target_.remove_watchpoint(point->address, point->kind, watch_kind(point->type));
    watchpoints_.erase(it);
  }
  return true;
}

void DebugPoints::release() {
  // One removal per entry whatever its count, as the target was given each point once.
  for (const auto& [address, count] : breakpoints_) target_.remove_breakpoint(address);
  for (const auto& [key, count] : watchpoints_) {
    target_.remove_watchpoint(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  }
  breakpoints_.clear();
  watchpoints_.clear();
}

}  // namespace velmor::gdb
