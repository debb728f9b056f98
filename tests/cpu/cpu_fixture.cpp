/*
 * Turns assembly text into Thumb code with the external toolchain, places it in the memory the
 * core runs from, and logs what the core asks of the system bus. Loading assembles, copies,
 * invalidates and then sets the PC, so a test can run the core straight afterwards. The bus and
 * the core refer to each other: the core sends its accesses to the bus, which asks the core for
 * its instruction count and PC to complete each record.
 */
#include "cpu_fixture.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmor::cpu::testing {

std::vector<std::uint8_t> assemble(const std::string& source) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side apart. Calls within one process share
  // these paths, so they must not overlap.
  const fs::path dir = fs::temp_directory_path() / ("cpu_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path s = dir / "snippet.s", o = dir / "snippet.o", bin = dir / "snippet.bin";
  std::ofstream(s) << ".syntax unified\n.thumb\n" << source << "\n";
  const std::string command = "arm-none-eabi-as -mcpu=cortex-m3 -mthumb -o " + o.string() + " " +
                              s.string() + " && arm-none-eabi-objcopy -O binary -j .text " +
                              o.string() + " " + bin.string();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot assemble:\n" + source);
  std::ifstream in(bin, std::ios::binary);
  std::vector<std::uint8_t> code{std::istreambuf_iterator<char>(in), {}};
  fs::remove_all(dir);
  return code;
}

std::optional<std::uint32_t> RecordingBus::read(std::uint32_t address, unsigned width,
                                                bool privileged) {
  // The access is logged before the range check, so refused ones appear too. The callback runs
  // before the lookup and can still change the value returned.
  accesses.push_back({address, width, false, privileged, cpu->executed(), cpu->current_pc()});
  if (on_access) on_access();
  if (address < kDevice || address >= kDevice + 0x1000) return std::nullopt;
  // Registers are keyed by exact address and the width is ignored. One that was never set reads as
  // 0.
  return registers[address];
}

bool RecordingBus::write(std::uint32_t address, unsigned width, std::uint32_t value,
                         bool privileged) {
  accesses.push_back({address, width, true, privileged, cpu->executed(), cpu->current_pc()});
  if (on_access) on_access();
  if (address < kDevice || address >= kDevice + 0x1000) return false;
  registers[address] = value;
  return true;
}

CpuTest::CpuTest() : cpu(flash, 0, sram, kSram, bus) {
  bus.cpu = &cpu;
  // The stack is full-descending, so SP starts just past the SRAM, at 0x20002000, and the first
  // push lands in its last words.
  cpu.regs().r[13] = kSram + kSramSize;
}

void CpuTest::load(const std::string& source, std::uint32_t address) {
  const auto code = assemble(source);
  std::vector<std::uint8_t>& memory = address >= kSram ? sram : flash;
  const std::uint32_t offset = address >= kSram ? address - kSram : address;
  std::copy(code.begin(), code.end(), memory.begin() + offset);
  // This has to follow the copy: the core may hold code it prepared from the old bytes at this
  // address.
  cpu.invalidate(address, static_cast<std::uint32_t>(code.size()));
  reg(15) = address;
}

std::uint32_t CpuTest::sram_word(std::uint32_t address) const {
  const std::uint32_t offset = address - kSram;
  // The top byte is widened before its shift so that bit 31 does not land in the sign of an int.
  return sram[offset] | sram[offset + 1] << 8 | sram[offset + 2] << 16 |
         static_cast<std::uint32_t>(sram[offset + 3]) << 24;
}

}  // namespace velmor::cpu::testing
