/*
 * Turns the state of two cores, ours and Unicorn's, into text that says where they differ.
 * Registers and memory are compared separately, and each comparison returns a list with one line
 * per difference, so an empty list means that what was compared agrees. A full dump of one state
 * is there to give such a list its context. Nothing is kept between calls, and the inputs are only
 * read.
 */
#include "core_state.hpp"

#include <fmt/format.h>

namespace velmor::oracle {

namespace {

void compare(std::vector<std::string>& out, const char* name, std::uint32_t ours,
             std::uint32_t oracle) {
  if (ours != oracle)
    out.push_back(fmt::format("{}: ours 0x{:08x}, unicorn 0x{:08x}", name, ours, oracle));
}

// Goes from bit 31 down to bit 27, with a dash for a clear flag: 0xA0000000 gives "N-C--".
std::string flags(std::uint32_t apsr) {
  std::string text;
  const char names[] = "NZCVQ";
  for (int bit = 0; bit < 5; ++bit) text += apsr & (1u << (31 - bit)) ? names[bit] : '-';
  return text;
}

}  // namespace

// The stack pointer in use is compared as sp and again as msp or psp, so one wrong stack can give
// two lines.
std::vector<std::string> state_differences(const CoreState& ours, const CoreState& oracle) {
  std::vector<std::string> out;
  static const char* const kNames[16] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
                                         "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
  for (int n = 0; n < 16; ++n) compare(out, kNames[n], ours.r[n], oracle.r[n]);
  if (ours.apsr != oracle.apsr) {
    out.push_back(fmt::format("flags: ours {}, unicorn {}", flags(ours.apsr), flags(oracle.apsr)));
  }
  compare(out, "itstate", ours.itstate, oracle.itstate);
  compare(out, "msp", ours.msp, oracle.msp);
  compare(out, "psp", ours.psp, oracle.psp);
  compare(out, "primask", ours.primask, oracle.primask);
  compare(out, "faultmask", ours.faultmask, oracle.faultmask);
  // Bits outside the implemented ones may be kept by one core and dropped by the other, which is
  // no difference in priority, so both sides are masked first.
  compare(out, "basepri", ours.basepri & kImplementedPriorityBits,
          oracle.basepri & kImplementedPriorityBits);
  compare(out, "control", ours.control, oracle.control);
  return out;
}

// Only the length both spans share is compared. The base is the address of their first byte and
// serves for the text alone.
std::vector<std::string> memory_differences(std::span<const std::uint8_t> ours,
                                            std::span<const std::uint8_t> oracle,
                                            std::uint32_t base, std::size_t limit) {
  std::vector<std::string> out;
  std::size_t more = 0;
  for (std::size_t n = 0; n < ours.size() && n < oracle.size(); ++n) {
    if (ours[n] == oracle[n]) continue;
    if (out.size() < limit) {
      out.push_back(
          fmt::format("[0x{:08x}]: ours 0x{:02x}, unicorn 0x{:02x}", base + n, ours[n], oracle[n]));
    } else {
      // Past the limit the bytes are still counted: 5 differences with a limit of 3 give three
      // lines and "... and 2 more bytes", so the list can be one longer than the limit.
      ++more;
    }
  }
  if (more) out.push_back(fmt::format("... and {} more bytes", more));
  return out;
}

std::string describe(const CoreState& s) {
  std::string text;
  for (int n = 0; n < 16; ++n) {
    // A line ends after r3, r7, r11 and r15, so the flags start on a line of their own.
    text += fmt::format("r{}=0x{:08x}{}", n, s.r[n], n % 4 == 3 ? "\n" : " ");
  }
  text += fmt::format(
      "flags={} itstate=0x{:02x} msp=0x{:08x} psp=0x{:08x} primask={} "
      "faultmask={} basepri=0x{:02x} control={}",
      flags(s.apsr), s.itstate, s.msp, s.psp, s.primask, s.faultmask, s.basepri, s.control);
  return text;
}

}  // namespace velmor::oracle
