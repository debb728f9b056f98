/*
 * Backs each peripheral with a map from offset to value and puts these maps on a machine as
 * devices. Firmware accesses arrive by offset through read() and write(), while tests use register
 * names, which are resolved to the same offsets. Both therefore see one shared state.
 */
#include "harness/register_file.hpp"

#include <stdexcept>
#include <string>

namespace velmor {

RegisterFileDevice::RegisterFileDevice(const regmap::Peripheral& peripheral)
    : peripheral_(peripheral) {
  reset();
}

// The width plays no part. An offset without an entry reads as 0 and gains one.
std::uint32_t RegisterFileDevice::read(std::uint32_t offset, unsigned) {
  return values_[offset];
}

void RegisterFileDevice::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  values_[offset] = value;
}

void RegisterFileDevice::reset() {
  // Clearing first also drops entries at offsets that belong to no register.
  values_.clear();
  for (const auto& r : peripheral_.registers) values_[r.offset] = r.reset;
}

const regmap::Register& RegisterFileDevice::find(std::string_view reg) const {
  for (const auto& r : peripheral_.registers) {
    if (r.name == reg) return r;
  }
  throw std::out_of_range(std::string(peripheral_.name) + " has no register " + std::string(reg));
}

void RegisterFileDevice::preset(std::string_view reg, std::uint32_t value) {
  values_[find(reg).offset] = value;
}

std::uint32_t RegisterFileDevice::value(std::string_view reg) const {
  return values_.at(find(reg).offset);
}

RegisterFileBoard::RegisterFileBoard() : RegisterFileBoard(regmap::peripherals()) {}

// Devices keep references to the peripherals and the name index may view their names, so the
// span's elements must outlive the board.
RegisterFileBoard::RegisterFileBoard(std::span<const regmap::Peripheral> peripherals) {
  for (const auto& p : peripherals) {
    // Held by pointer so that a device keeps its address when the vector grows; the index stores
    // that address.
    devices_.push_back(std::make_unique<RegisterFileDevice>(p));
    machine_.map_device(p, *devices_.back());
    by_name_[p.name] = devices_.back().get();
  }
}

RegisterFileDevice& RegisterFileBoard::device(std::string_view peripheral) {
  auto it = by_name_.find(peripheral);
  if (it == by_name_.end()) {
    throw std::out_of_range("no peripheral " + std::string(peripheral) + " on the board");
  }
  return *it->second;
}

void RegisterFileBoard::preset(std::string_view peripheral, std::string_view reg,
                               std::uint32_t value) {
  device(peripheral).preset(reg, value);
}

std::uint32_t RegisterFileBoard::value(std::string_view peripheral, std::string_view reg) {
  return device(peripheral).value(reg);
}

}  // namespace velmor
