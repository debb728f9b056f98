// Where the oracle tests put code and data, the same for both cores: flash at 0 holding the
// stream, SRAM at 0x20000000 holding the data the stream's loads and stores reach.
#pragma once
#include <cstdint>

namespace velmor::oracle {

inline constexpr std::uint32_t kFlashBase = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 64 * 1024;
// Far enough into flash that a literal load 4095 bytes before the stream still reads flash.
inline constexpr std::uint32_t kStreamBase = 0x4000;
inline constexpr std::uint32_t kStreamLimit = 0xC000;

inline constexpr std::uint32_t kSramBase = 0x20000000;
inline constexpr std::uint32_t kSramSize = 16 * 1024;
// Base registers point into this window, so that every offset an encoding can add (at most
// 4095 either way) stays in SRAM.
inline constexpr std::uint32_t kDataWindow = kSramBase + 0x1000;
inline constexpr std::uint32_t kDataWindowSize = 0x2000;

}  // namespace velmor::oracle
