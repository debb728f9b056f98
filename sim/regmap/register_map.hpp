// The Velmor's peripheral register map, generated from the device description
// (firmware/device/Velmor.svd) into register_map.cpp. The bus uses it to check the width of
// every access and the trace to name each register. The device models take their offsets, field
// masks and positions and reset values from registers.hpp, generated from the same description.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace velmor::regmap {

struct Register {
  std::string_view name;   // as the device header names it without the instance: "GPCON"
  std::uint32_t offset;    // from the peripheral's base address
  std::uint8_t width;      // in bytes: 1, 2 or 4
  std::uint32_t reset;     // reset value of this instance
  bool readable;
  bool writable;
};

struct Peripheral {
  std::string_view name;   // instance: "GP1", "SPI0", "UART", "CLKCTL", "WDT"
  std::string_view group;  // register block type: "GPIO", "SPI", "UART", "CLKCTL", "WDT"
  std::uint32_t base;
  std::uint32_t size;      // bytes of address space the block decodes
  std::span<const Register> registers;
};

std::span<const Peripheral> peripherals();
const Peripheral* find_peripheral(std::string_view name);
const Peripheral* peripheral_at(std::uint32_t address);
// The register that starts at `offset`, or nullptr. Where two registers share an offset (the
// UART's offset 0: COMTX is written, COMRX is read) this is the first; the overload below picks
// the one an access of the given direction reaches.
const Register* find_register(const Peripheral& p, std::uint32_t offset);
enum class Access { Read, Write };
const Register* find_register(const Peripheral& p, std::uint32_t offset, Access access);
const Register* find_register(const Peripheral& p, std::string_view name);

}  // namespace velmor::regmap
