// A small reader of the VCD files velmor-sim writes (one-bit wires, one scope), for tests.
#pragma once
#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor::test {

struct Edge {
  std::uint64_t time;  // in the file's units
  // The level from this time on; a signal's first entry may be its initial level and not a change.
  bool level;
  bool operator==(const Edge&) const = default;
};

struct Vcd {
  std::uint64_t units_per_second = 0;
  std::uint64_t end_time = 0;
  std::map<std::string, std::vector<Edge>> signals;  // by name

  // Throws for a name that was never declared, while a declared signal without values gives an
  // empty list. The reference points into this Vcd, which must outlive it.
  const std::vector<Edge>& signal(const std::string& name) const {
    const auto it = signals.find(name);
    if (it == signals.end()) throw std::runtime_error("no signal " + name);
    return it->second;
  }
};

inline Vcd parse_vcd(const std::string& text) {
  Vcd vcd;
  std::map<std::string, std::string> name_of;  // identifier -> name
  std::istringstream in(text);
  std::string word;
  std::uint64_t now = 0;
  while (in >> word) {
    if (word == "$timescale") {
      std::string scale, end;
      in >> scale >> end;
      // Number and unit must be one word: "100ps" splits into 100 and "ps", which gives 10^12 /
      // 100 = 10^10 units a second.
      const std::size_t digits = scale.find_first_not_of("0123456789");
      const std::uint64_t n = std::stoull(scale.substr(0, digits));
      const std::string unit = scale.substr(digits);
      const std::map<std::string, std::uint64_t> per_second = {{"s", 1},
                                                               {"ms", 1000},
                                                               {"us", 1'000'000},
                                                               {"ns", 1'000'000'000},
                                                               {"ps", 1'000'000'000'000},
                                                               {"fs", 1'000'000'000'000'000}};
      vcd.units_per_second = per_second.at(unit) / n;
    } else if (word == "$var") {
      std::string type, width, id, name;
      in >> type >> width >> id >> name;
      name_of[id] = name;
      // Creates the empty list now, so that signal() finds a wire that never gets a value.
      vcd.signals[name];
    } else if (word[0] == '$') {
      // These two words are passed over alone, so the values inside $dumpvars are read as edges at
      // the current time; other sections are skipped up to their $end.
      if (word != "$dumpvars" && word != "$end") {
        while (in >> word && word != "$end") {
        }
      }
    } else if (word[0] == '#') {
      now = std::stoull(word.substr(1));
      // The last time stamp counts as the end even when no change follows it.
      vcd.end_time = now;
    } else if (word[0] == '0' || word[0] == '1') {
      // The identifier follows the level without a space; at() throws if no $var declared it.
      vcd.signals[name_of.at(word.substr(1))].push_back({now, word[0] == '1'});
    } else {
      throw std::runtime_error("unexpected VCD word " + word);
    }
  }
  return vcd;
}

}  // namespace velmor::test
