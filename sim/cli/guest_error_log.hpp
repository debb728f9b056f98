// The lines --log guest-errors writes on stderr, one a guest error (core/guest_errors.hpp):
//   guest-error at TIME in FUNCTION+OFFSET: PERIPHERAL.REGISTER: what happened
#pragma once
#include <string>

#include "core/guest_errors.hpp"
#include "core/symbols.hpp"

namespace velmor::cli {

std::string format_guest_error(const GuestError& e, const SymbolTable& symbols);

}  // namespace velmor::cli
