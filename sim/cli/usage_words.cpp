#include "cli/usage_words.hpp"

#include <fmt/format.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace velmor::cli {
namespace {

// The example of an option's help line: "--lines 20" of "Stop after N ..., e.g. --lines 20".
std::string example_of(const CLI::Option& option) {
  const std::string text = option.get_description();
  const auto at = text.rfind("e.g. ");
  return at == std::string::npos ? "" : text.substr(at + 5);
}

// ", e.g. --lines 20", or "" for an option without an example.
std::string for_example(const CLI::Option* option) {
  const std::string example = option ? example_of(*option) : "";
  return example.empty() ? "" : ", e.g. " + example;
}

bool takes_value(const CLI::Option& option) {
  return option.get_expected_min() > 0;
}

bool takes_one_value(const CLI::Option& option) {
  return option.get_items_expected_max() == 1 &&
         option.get_multi_option_policy() == CLI::MultiOptionPolicy::Throw;
}

// The option's name as the user writes it: "--lines", "FIRMWARE.elf".
std::string shown_name(const CLI::Option& option) {
  return option.get_name(option.get_positional(), false);
}

// "--fast" or "--vcd=x": the next option rather than a value.
bool is_option(const CLI::App& app, const std::string& word) {
  return word.starts_with("--") &&
         app.get_option_no_throw(word.substr(0, word.find('='))) != nullptr;
}

[[noreturn]] void refuse(const std::string& message) {
  throw std::invalid_argument(message);
}

}  // namespace

void check_words(const CLI::App& app, int argc, const char* const* argv) {
  const CLI::Option* image = nullptr;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) image = option;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return;  // help wins
  }
  std::map<const CLI::Option*, std::vector<std::string>> given;
  std::vector<std::string> images;
  bool only_images = false;  // after "--"
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (only_images || word == "-" || !word.starts_with('-')) {
      images.push_back(word);
      continue;
    }
    if (word == "--") {
      only_images = true;
      continue;
    }
    // Short options may be bundled (-qV); CLI11 sorts those out.
    if (!word.starts_with("--") && word.size() != 2) continue;
    const auto equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) refuse(fmt::format("{}: no such option (see --help)", name));
    if (!takes_value(*option)) continue;
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc && !is_option(app, argv[i + 1])) {
      value = argv[++i];
    } else {
      refuse(fmt::format("{}: needs a value {}{}", name, option->get_type_name(),
                         for_example(option)));
    }
    if (value.empty()) {
      refuse(fmt::format("{}: the value is empty; give {}{}", name, option->get_type_name(),
                         for_example(option)));
    }
    auto& values = given[option];
    values.push_back(value);
    // A list option takes the words that follow as more values, as CLI11 does (it leaves the
    // image to its place when nothing else names it).
    while (option->get_items_expected_max() > 1 && i + 1 < argc && argv[i + 1][0] != '-') {
      values.emplace_back(argv[++i]);
      if (values.back().empty()) {
        refuse(fmt::format("{}: the value is empty; give {}{}", name, option->get_type_name(),
                           for_example(option)));
      }
    }
    if (values.size() == 2 && takes_one_value(*option)) {
      refuse(fmt::format("{}: given twice ('{}', then '{}'); give it once", name, values[0],
                         values[1]));
    }
  }
  if (images.size() > 1) {
    refuse(fmt::format("'{}': one firmware image is enough, '{}' is already the {} (see --help)",
                       images[1], images[0], image ? shown_name(*image) : "image"));
  }
}

std::string explain(const CLI::App& app, const CLI::ParseError& error) {
  const std::string what = error.what();
  // "--realtime excludes --fast", "--vcd-window requires --vcd": CLI11 puts the names first.
  for (const char* link : {" excludes ", " requires "}) {
    const auto at = what.find(link);
    if (at == std::string::npos) continue;
    const std::string first = what.substr(0, at), second = what.substr(at + std::strlen(link));
    if (std::string(link) == " excludes ") {
      return fmt::format("{}: cannot go with {}; give one of them", second, first);
    }
    return fmt::format("{}: needs {} as well{}", first, second,
                       for_example(app.get_option_no_throw(first)));
  }
  const std::string required = " is required";
  if (what.ends_with(required)) {
    return fmt::format(
        "{}: give the firmware image to run, e.g. velmor-sim "
        "build/firmware/Korlithtest.elf --lines 5 (see --help)",
        what.substr(0, what.size() - required.size()) + required);
  }
  return what + " (see --help)";
}

}  // namespace velmor::cli
