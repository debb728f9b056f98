/*
 * Formats one guest error as a single line with its line feed, naming the code position through
 * the symbol table.
 */
#include "cli/guest_error_log.hpp"

#include <fmt/format.h>

#include "cli/duration.hpp"

namespace velmor::cli {

std::string format_guest_error(const GuestError& e, const SymbolTable& symbols) {
  return fmt::format("guest-error at {} in {}: {}.{}: {}\n", format_seconds(e.tick),
                     symbols.describe(e.pc), e.block, e.reg, e.what);
}

}  // namespace velmor::cli
