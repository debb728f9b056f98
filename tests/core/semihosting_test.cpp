// The semihosting calls, on a small memory: what r0 gets back and how the program ends.
#include "core/semihosting.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmor {
namespace {

struct Console {
  std::string out, err, typed = "typed";
  Semihosting host{SemihostingConsole{
      [this](int stream, std::string_view text) { (stream == 1 ? out : err) += text; },
      [this](std::size_t size) { return typed.substr(0, size); }}};
  std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(256, 0);
  SemihostingMemory memory{[this](std::uint32_t at, void* data, std::size_t size) {
                             if (at + size > ram.size()) return false;
                             std::memcpy(data, &ram[at], size);
                             return true;
                           },
                           [this](std::uint32_t at, const void* data, std::size_t size) {
                             if (at + size > ram.size()) return false;
                             std::memcpy(&ram[at], data, size);
                             return true;
                           }};
  void put(std::uint32_t at, const void* data, std::size_t size) {
    std::memcpy(&ram[at], data, size);
  }
  void words(std::uint32_t at, std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) {
      put(at, &v, 4);
      at += 4;
    }
  }
  Semihosting::Outcome call(std::uint32_t op, std::uint32_t arg, Tick now = 0) {
    return host.call(op, arg, memory, now);
  }
};

TEST(Semihosting, WritesGoToTheirStreamAndReturnWhatWasNotWritten) {
  Console c;
  c.put(0x80, "hello", 5);
  c.words(0x10, {1, 0x80, 5});
  EXPECT_EQ(c.call(0x05, 0x10).r0, 0u);
  c.words(0x10, {2, 0x80, 4});
  EXPECT_EQ(c.call(0x05, 0x10).r0, 0u);
  EXPECT_EQ(c.out, "hello");
  EXPECT_EQ(c.err, "hell");
  c.words(0x10, {99, 0x80, 5});
  EXPECT_EQ(c.call(0x05, 0x10).r0, 5u) << "nothing written to a handle that is not open";
  EXPECT_EQ(c.call(0x13, 0).r0, 9u) << "EBADF";
}

TEST(Semihosting, TheConsoleOpensReadsAndCloses) {
  Console c;
  c.put(0x80, ":tt", 3);
  c.words(0x10, {0x80, 0, 3});
  const std::uint32_t in = c.call(0x01, 0x10).r0;
  c.words(0x20, {in, 0xA0, 8});
  EXPECT_EQ(c.call(0x06, 0x20).r0, 3u) << "5 of 8 bytes read";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&c.ram[0xA0]), 5), "typed");
  c.words(0x30, {in});
  EXPECT_EQ(c.call(0x02, 0x30).r0, 0u);
  c.put(0x80, "x.c", 3);
  EXPECT_EQ(c.call(0x01, 0x10).r0, 0xFFFFFFFFu) << "only the console opens";
}

TEST(Semihosting, TimeIsSimulatedAndExitsGiveTheStatus) {
  Console c;
  EXPECT_EQ(c.call(0x10, 0, 16'000'000).r0, 100u) << "centiseconds";
  EXPECT_EQ(c.call(0x11, 0, 48'000'000).r0, 3u) << "seconds";
  EXPECT_EQ(c.call(0x18, 0x20026).exit->status, 0);
  EXPECT_EQ(c.call(0x18, 0x20023).exit->status, 1);
  c.words(0x40, {0x20026, 42});
  EXPECT_EQ(c.call(0x20, 0x40).exit->status, 42);
  const auto unknown = c.call(0x16, 0);
  ASSERT_TRUE(unknown.exit);
  EXPECT_EQ(unknown.exit->error, "semihosting: unsupported call SYS_HEAPINFO (0x16)");
}

}  // namespace
}  // namespace velmor
