// Table-driven tests of the peripheral library: each case calls one library function in the
// test image on a board whose peripherals are plain register files, and compares the register
// accesses the compiled code made (order, address, width, direction, value) and its result.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor {
class RegisterFileBoard;
}

namespace velmor::library_test {

// Register block addresses, written out here so that a slip in the device description shows.
inline constexpr std::uint32_t kGP0 = 0x40006000;
inline constexpr std::uint32_t kGP1 = 0x40006030;
inline constexpr std::uint32_t kGP2 = 0x40006060;
inline constexpr std::uint32_t kSPI0 = 0x40004000;
inline constexpr std::uint32_t kSPI1 = 0x40004400;
inline constexpr std::uint32_t kUART = 0x40005000;
inline constexpr std::uint32_t kCLKCTL = 0x40002000;
inline constexpr std::uint32_t kWDT = 0x40002580;

// One access as the CPU made it. Width in bytes.
struct Access {
  bool write = false;
  unsigned width = 0;
  std::uint32_t address = 0;
  std::uint32_t value = 0;
  bool operator==(const Access&) const = default;
};
void PrintTo(const Access& access, std::ostream* os);

inline Access R8(std::uint32_t address, std::uint32_t value) {
  return {false, 1, address, value};
}
inline Access R16(std::uint32_t address, std::uint32_t value) {
  return {false, 2, address, value};
}
inline Access R32(std::uint32_t address, std::uint32_t value) {
  return {false, 4, address, value};
}
inline Access W8(std::uint32_t address, std::uint32_t value) {
  return {true, 1, address, value};
}
inline Access W16(std::uint32_t address, std::uint32_t value) {
  return {true, 2, address, value};
}
inline Access W32(std::uint32_t address, std::uint32_t value) {
  return {true, 4, address, value};
}

// A register value by peripheral and register name, e.g. {"GP1", "GPCON", 0xFFFF}.
struct RegisterValue {
  std::string peripheral;
  std::string reg;
  std::uint32_t value = 0;
};

struct Case {
  Case(std::string name, std::string function, std::vector<std::uint32_t> args,
       std::vector<RegisterValue> presets, std::vector<Access> accesses, std::uint32_t result,
       std::vector<RegisterValue> after = {})
      : name(std::move(name)),
        function(std::move(function)),
        args(std::move(args)),
        presets(std::move(presets)),
        accesses(std::move(accesses)),
        result(result),
        after(std::move(after)) {}

  std::string name;      // test name: letters, digits and '_'
  std::string function;  // as the firmware names it
  std::vector<std::uint32_t> args;
  std::vector<RegisterValue> presets;  // set before the call; the rest keep their reset values
  std::vector<Access> accesses;        // exactly these, in this order
  std::uint32_t result = 0;
  // Register values expected after the call, where the accesses alone do not show the effect.
  std::vector<RegisterValue> after;
};
void PrintTo(const Case& c, std::ostream* os);

// The test image on a board of register files, fresh from reset.
class LibraryBoard {
 public:
  LibraryBoard();
  ~LibraryBoard();

  void preset(const RegisterValue& v);
  std::uint32_t value(std::string_view peripheral, std::string_view reg);

  struct Result {
    std::uint32_t r0 = 0;
    std::vector<Access> accesses;  // those the CPU made, in order
  };
  Result call(const std::string& function, const std::vector<std::uint32_t>& args);

 private:
  std::unique_ptr<RegisterFileBoard> board_;
};

// Runs one case and reports every difference through GoogleTest.
void RunCase(const Case& c);

// For INSTANTIATE_TEST_SUITE_P: names each instance after its case.
struct CaseName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.name;
  }
};

}  // namespace velmor::library_test
