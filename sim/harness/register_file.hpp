// Plain register files in place of the device models, for tests that only look at the
// accesses a firmware function makes: every register holds what was last written to it,
// starting from its reset value.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "core/device.hpp"
#include "core/machine.hpp"
#include "regmap/register_map.hpp"

namespace velmor {

class RegisterFileDevice : public Device {
 public:
  explicit RegisterFileDevice(const regmap::Peripheral& peripheral);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  // By register name; throws std::out_of_range for a name the block does not have.
  void preset(std::string_view reg, std::uint32_t value);
  std::uint32_t value(std::string_view reg) const;

 private:
  const regmap::Register& find(std::string_view reg) const;

  const regmap::Peripheral& peripheral_;
  std::map<std::uint32_t, std::uint32_t> values_;  // by offset
};

class RegisterFileBoard {
 public:
  // Every peripheral of the register map, each as a register file on `machine()`.
  RegisterFileBoard();
  explicit RegisterFileBoard(std::span<const regmap::Peripheral> peripherals);

  Machine& machine() { return machine_; }
  RegisterFileDevice& device(std::string_view peripheral);
  void preset(std::string_view peripheral, std::string_view reg, std::uint32_t value);
  std::uint32_t value(std::string_view peripheral, std::string_view reg);

 private:
  Machine machine_;
  std::vector<std::unique_ptr<RegisterFileDevice>> devices_;
  std::map<std::string_view, RegisterFileDevice*> by_name_;
};

}  // namespace velmor
