/*
 * Streams pin changes as dump text, keeping only the current levels in memory. The constructor
 * writes the header, change() updates levels_ and, once the window has opened, writes the new
 * level, and finish() closes the time span. The initial values go out once, from whichever of
 * change() and finish() first needs them.
 */
#include "cli/vcd_writer.hpp"

#include <algorithm>

namespace velmor::cli {

VcdWriter::VcdWriter(std::ostream& out, std::vector<VcdSignal> signals, TimeWindow window)
    : out_(out), signals_(std::move(signals)), window_(window) {
  for (const VcdSignal& s : signals_) levels_.push_back(s.initial);
  out_ << "$version velmor-sim $end\n"
       << "$comment times from the 16 MHz tick count: 1 tick = 62.5 ns = 625 units $end\n"
       << "$timescale " << kVcdTimescale << " $end\n"
       << "$scope module velmor $end\n";
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    out_ << "$var wire 1 " << identifier(i) << ' ' << signals_[i].name << " $end\n";
  }
  out_ << "$upscope $end\n$enddefinitions $end\n";
}

std::string VcdWriter::identifier(std::size_t index) const {
  // Identifiers are short strings of printable characters '!' to '~'.
  std::string id;
  do {
    // Base-94 digits, lowest first: index 0 gives "!", 93 gives "~" and 94 needs two characters.
    id += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index != 0);
  return id;
}

void VcdWriter::write_time(PinTime when) {
  // Tick 3 with 12500 ps gives 3 * 625 + 125 = 2000 units.
  const std::uint64_t units = when.tick * kVcdUnitsPerTick + when.ps / kPicosecondsPerVcdUnit;
  if (have_time_ && units == last_time_) return;
  out_ << '#' << units << '\n';
  have_time_ = true;
  last_time_ = units;
}

void VcdWriter::write_initial_values() {
  write_time(window_.begin);
  out_ << "$dumpvars\n";
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    out_ << (levels_[i] ? '1' : '0') << identifier(i) << '\n';
  }
  out_ << "$end\n";
  initial_written_ = true;
}

void VcdWriter::change(std::size_t index, bool level, PinTime when) {
  if (index >= levels_.size() || levels_[index] == level) return;
  if (window_.end && when > PinTime{*window_.end}) return;
  // Up to the window's start only the levels are kept: they become the initial values.
  if (when > PinTime{window_.begin} && !initial_written_) write_initial_values();
  // Set only after the initial values are out, so that they show the level from before this
  // change.
  levels_[index] = level;
  if (!initial_written_) return;
  write_time(when);
  out_ << (level ? '1' : '0') << identifier(index) << '\n';
}

void VcdWriter::finish(Tick end) {
  if (end < window_.begin) return;  // the run ended before the window opened: header only
  if (!initial_written_) write_initial_values();
  const Tick last = window_.end ? std::min(end, *window_.end) : end;
  // Left out when the last time written is already this one or later, as dump times must not go
  // back.
  if (last * kVcdUnitsPerTick > last_time_) write_time(last);
  out_.flush();
}

}  // namespace velmor::cli
