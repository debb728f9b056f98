// Usage errors in words that name the option, the value and what is wanted. The command line is
// looked over before CLI11 parses it, so none of CLI11's own phrases ("At Most 1 required but
// received 2", "1 required N missing", "arguments were not expected") reaches the user.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

namespace velmor::cli {

// Throws std::invalid_argument "OPTION: ..." for an unknown --option, an option without its
// value or with an empty one, a one-value option given twice, or a second firmware image.
void check_words(const CLI::App& app, int argc, const char* const* argv);

// What is left of CLI11's errors after check_words (a required or excluded option), in the
// same form.
std::string explain(const CLI::App& app, const CLI::ParseError& error);

}  // namespace velmor::cli
