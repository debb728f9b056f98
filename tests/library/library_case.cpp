/*
 * Runs one firmware function on a simulated board and checks the register accesses it made, its
 * return value and, where asked, the registers it left behind. RunCase builds a LibraryBoard,
 * applies the presets, makes the call and compares; the presets must go in first because the
 * function may read them. The call's bus trace is reduced to the accesses the CPU issued before it
 * is compared. The PrintTo overloads turn accesses and cases into readable failure messages.
 */
#include "library/library_case.hpp"

#include <gtest/gtest.h>

#include <iomanip>
#include <optional>
#include <stdexcept>

#include "core/machine.hpp"
#include "harness/call.hpp"
#include "harness/register_file.hpp"
#include "regmap/register_map.hpp"

namespace velmor::library_test {
namespace {

const char* const kImage = VELMOR_FIRMWARE_DIR "/Korlithtest_full.elf";

// Start of the Cortex-M peripheral bit-band alias region. Bit 2 of 0x40006004, for example, is
// reached at 0x42000000 + 0x6004 x 32 + 2 x 4 = 0x420C0088.
constexpr std::uint32_t kBitBandAliasBase = 0x42000000;

// A brace list has a fixed length in the source, so the run-time argument count selects the
// matching call.
CallResult Call(Machine& m, const std::string& function, const std::vector<std::uint32_t>& a) {
  switch (a.size()) {
    case 0:
      return call_function(m, function);
    case 1:
      return call_function(m, function, {a[0]});
    case 2:
      return call_function(m, function, {a[0], a[1]});
    case 3:
      return call_function(m, function, {a[0], a[1], a[2]});
    case 4:
      return call_function(m, function, {a[0], a[1], a[2], a[3]});
  }
  throw std::invalid_argument(function + ": more than four arguments");
}

// The accesses the CPU issued. A bit-band access also shows in the trace as the read and write
// of the target register that the bus made for it; those are not the firmware's.
std::vector<Access> CpuAccesses(const std::vector<BusAccess>& trace) {
  std::vector<Access> out;
  for (const BusAccess& a : trace) {
    if (a.bitband && a.address < kBitBandAliasBase) {
      continue;
    }
    out.push_back({a.write, a.width, a.address, a.value});
  }
  return out;
}

// "GP1.GPCON" for a register address, "" where the map has none.
std::string RegisterName(std::uint32_t address) {
  const regmap::Peripheral* p = regmap::peripheral_at(address);
  if (p == nullptr) {
    return "";
  }
  // An address inside a peripheral but on no known register gives a name such as "GP1.?".
  const regmap::Register* r = regmap::find_register(*p, address - p->base);
  return std::string(p->name) + "." + (r != nullptr ? std::string(r->name) : "?");
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Access.
// A line reads like "W16 0x40006030 = 0xffbf (GP1.GPCON)".
void PrintTo(const Access& a, std::ostream* os) {
  *os << (a.write ? "W" : "R") << a.width * 8 << " 0x" << std::hex << std::setw(8)
      << std::setfill('0') << a.address << " = 0x" << a.value << std::dec;
  const std::string name = RegisterName(a.address);
  if (!name.empty()) {
    *os << " (" << name << ")";
  }
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.function << "(";
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    *os << (i ? ", " : "") << "0x" << std::hex << c.args[i] << std::dec;
  }
  *os << ")";
}

LibraryBoard::LibraryBoard() : board_(std::make_unique<RegisterFileBoard>()) {
  board_->machine().load_elf(kImage);
  board_->machine().reset();
}

// Defined here because the header only forward-declares RegisterFileBoard, and unique_ptr needs
// the complete type to delete it.
LibraryBoard::~LibraryBoard() = default;

void LibraryBoard::preset(const RegisterValue& v) {
  board_->preset(v.peripheral, v.reg, v.value);
}

std::uint32_t LibraryBoard::value(std::string_view peripheral, std::string_view reg) {
  return board_->value(peripheral, reg);
}

LibraryBoard::Result LibraryBoard::call(const std::string& function,
                                        const std::vector<std::uint32_t>& args) {
  Machine& m = board_->machine();
  try {
    const CallResult r = Call(m, function, args);
    return {r.r0, CpuAccesses(r.trace)};
  } catch (const std::runtime_error& e) {
    // A lockup adds the handler and cause to the message; any other runtime error passes on
    // unchanged.
    const std::optional<Lockup> lockup = m.lockup();
    if (!lockup) {
      throw;
    }
    throw std::runtime_error(std::string(e.what()) + " in " + lockup->handler + ": " +
                             lockup->cause);
  }
}

void RunCase(const Case& c) {
  LibraryBoard board;
  for (const RegisterValue& p : c.presets) {
    board.preset(p);
  }

  const LibraryBoard::Result r = board.call(c.function, c.args);

  // EXPECT rather than ASSERT, so one run reports wrong accesses, a wrong result and wrong final
  // registers together.
  EXPECT_EQ(r.accesses, c.accesses) << "accesses of " << testing::PrintToString(c);
  EXPECT_EQ(r.r0, c.result) << "result of " << testing::PrintToString(c);
  for (const RegisterValue& v : c.after) {
    EXPECT_EQ(board.value(v.peripheral, v.reg), v.value)
        << v.peripheral << "." << v.reg << " after " << testing::PrintToString(c);
  }
}

}  // namespace velmor::library_test
