// The Velmor's peripheral register map (see register_map.hpp);
// generated from Velmor.svd by scripts/gen_device.py; do not edit.
// clang-format off
#include "regmap/register_map.hpp"

namespace velmor::regmap {
namespace {

constexpr Register kGP0Registers[] = {
    {"GPCON", 0x000, 2, 0x0000, true, true},
    {"GPOEN", 0x004, 1, 0x00, true, true},
    {"GPPUL", 0x008, 1, 0xFF, true, true},
    {"GPOCE", 0x00C, 1, 0x00, true, true},
    {"GPIN", 0x014, 1, 0xFF, true, true},
    {"GPOUT", 0x018, 1, 0x00, true, true},
    {"GPSET", 0x01C, 1, 0x00, true, true},
    {"GPCLR", 0x020, 1, 0x00, true, true},
    {"GPTGL", 0x024, 1, 0x00, true, true},
};

constexpr Register kGP1Registers[] = {
    {"GPCON", 0x000, 2, 0x0000, true, true},
    {"GPOEN", 0x004, 1, 0x00, true, true},
    {"GPPUL", 0x008, 1, 0xFF, true, true},
    {"GPOCE", 0x00C, 1, 0x00, true, true},
    {"GPIN", 0x014, 1, 0xFF, true, true},
    {"GPOUT", 0x018, 1, 0x00, true, true},
    {"GPSET", 0x01C, 1, 0x00, true, true},
    {"GPCLR", 0x020, 1, 0x00, true, true},
    {"GPTGL", 0x024, 1, 0x00, true, true},
};

constexpr Register kGP2Registers[] = {
    {"GPCON", 0x000, 2, 0x0000, true, true},
    {"GPOEN", 0x004, 1, 0x00, true, true},
    {"GPPUL", 0x008, 1, 0xFF, true, true},
    {"GPOCE", 0x00C, 1, 0x00, true, true},
    {"GPIN", 0x014, 1, 0x00, true, true},
    {"GPOUT", 0x018, 1, 0x00, true, true},
    {"GPSET", 0x01C, 1, 0x00, true, true},
    {"GPCLR", 0x020, 1, 0x00, true, true},
    {"GPTGL", 0x024, 1, 0x00, true, true},
};

constexpr Register kSPI0Registers[] = {
    {"SPISTA", 0x000, 2, 0x0000, true, true},
    {"SPIRX", 0x004, 1, 0x00, true, true},
    {"SPITX", 0x008, 1, 0x00, true, true},
    {"SPIDIV", 0x00C, 2, 0x0000, true, true},
    {"SPICON", 0x010, 2, 0x0000, true, true},
    {"SPIDMA", 0x014, 2, 0x0000, true, true},
    {"SPICNT", 0x018, 2, 0x0000, true, true},
};

constexpr Register kSPI1Registers[] = {
    {"SPISTA", 0x000, 2, 0x0000, true, true},
    {"SPIRX", 0x004, 1, 0x00, true, true},
    {"SPITX", 0x008, 1, 0x00, true, true},
    {"SPIDIV", 0x00C, 2, 0x0000, true, true},
    {"SPICON", 0x010, 2, 0x0000, true, true},
    {"SPIDMA", 0x014, 2, 0x0000, true, true},
    {"SPICNT", 0x018, 2, 0x0000, true, true},
};

constexpr Register kUARTRegisters[] = {
    {"COMTX", 0x000, 1, 0x00, false, true},
    {"COMRX", 0x000, 1, 0x00, true, false},
    {"COMIEN", 0x004, 1, 0x00, true, true},
    {"COMIIR", 0x008, 1, 0x01, true, true},
    {"COMLCR", 0x00C, 1, 0x00, true, true},
    {"COMMCR", 0x010, 1, 0x00, true, true},
    {"COMLSR", 0x014, 1, 0x60, true, true},
    {"COMMSR", 0x018, 1, 0x00, true, true},
    {"COMFBR", 0x024, 2, 0x0000, true, true},
    {"COMDIV", 0x028, 2, 0x0001, true, true},
    {"COMCON", 0x030, 1, 0x00, true, true},
};

constexpr Register kCLKCTLRegisters[] = {
    {"CLKCON0", 0x000, 2, 0x0000, true, true},
    {"CLKCON1", 0x004, 2, 0x0000, true, true},
    {"CLKDIS", 0x02C, 2, 0xFFFF, true, true},
    {"XOSCCON", 0x410, 1, 0x00, true, true},
    {"CLKSYSDIV", 0x444, 2, 0x0000, true, true},
};

constexpr Register kWDTRegisters[] = {
    {"T3LD", 0x000, 2, 0x1000, true, true},
    {"T3VAL", 0x004, 2, 0x1000, true, true},
    {"T3CON", 0x008, 2, 0x00E9, true, true},
    {"T3CLRI", 0x00C, 2, 0x0000, true, true},
    {"T3STA", 0x018, 2, 0x0020, true, true},
};

constexpr Peripheral kPeripherals[] = {
    {"GP0", "GPIO", 0x40006000, 0x25, kGP0Registers},
    {"GP1", "GPIO", 0x40006030, 0x25, kGP1Registers},
    {"GP2", "GPIO", 0x40006060, 0x25, kGP2Registers},
    {"SPI0", "SPI", 0x40004000, 0x1A, kSPI0Registers},
    {"SPI1", "SPI", 0x40004400, 0x1A, kSPI1Registers},
    {"UART", "UART", 0x40005000, 0x31, kUARTRegisters},
    {"CLKCTL", "CLKCTL", 0x40002000, 0x446, kCLKCTLRegisters},
    {"WDT", "WDT", 0x40002580, 0x1A, kWDTRegisters},
};

}  // namespace

std::span<const Peripheral> peripherals() { return kPeripherals; }

const Peripheral* find_peripheral(std::string_view name) {
  for (const Peripheral& p : kPeripherals) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const Peripheral* peripheral_at(std::uint32_t address) {
  for (const Peripheral& p : kPeripherals) {
    if (address >= p.base && address - p.base < p.size) return &p;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::uint32_t offset) {
  for (const Register& r : p.registers) {
    if (r.offset == offset) return &r;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::uint32_t offset, Access access) {
  for (const Register& r : p.registers) {
    if (r.offset == offset && (access == Access::Read ? r.readable : r.writable)) return &r;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::string_view name) {
  for (const Register& r : p.registers) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

}  // namespace velmor::regmap
