// Where the cross build put the firmware images.
#pragma once
#include <string>

namespace velmor::systest {

// The image that ships (garbage-collected) and the one that keeps every library function.
inline std::string shipped_image() {
  return std::string(VELMOR_FIRMWARE_DIR) + "/Korlithtest.elf";
}
inline std::string full_image() {
  return std::string(VELMOR_FIRMWARE_DIR) + "/Korlithtest_full.elf";
}

}  // namespace velmor::systest
