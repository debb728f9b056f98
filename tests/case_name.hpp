// A GoogleTest name for a case of a table, from its description: its letters and digits only
// ("unknown step" names the case unknownstep).
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace velmor::test {

inline std::string case_name(std::string_view description) {
  std::string name;
  for (char ch : description) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

}  // namespace velmor::test
