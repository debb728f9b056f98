// The semihosting calls, on a small memory: what r0 gets back, what lands in memory, and how
// the program ends.
#include "core/semihosting.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/scratch_dir.hpp"

namespace velmor {
namespace {

// -1 as the program finds it in r0.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// A host and a program's memory in one: 1 KB of RAM from address 0, the console's streams as
// strings, and the notices in order. The callbacks hold `this`, so a Console must stay where it
// was built. The helpers lay out parameter blocks at fixed addresses, and a later call overwrites
// an earlier one's block.
struct Console {
  std::string out, err, typed = "typed";
  std::vector<std::pair<SemihostingNotice, std::string>> notices;
  std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(1024, 0);
  // Target addresses index ram directly; an access that runs past its end returns false and copies
  // nothing.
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
  Semihosting host;

  explicit Console(SemihostingSettings settings = {}) : host(with_console(std::move(settings))) {}

  // Replaces any console and notify in the given settings, so that output and notices land in the
  // members above.
  SemihostingSettings with_console(SemihostingSettings s) {
    s.console = {[this](int stream, std::string_view text) { (stream == 1 ? out : err) += text; },
                 [this](std::size_t size) {
                   // Hands out at most size characters and removes them, so an empty string means
                   // the end of the input.
                   std::string given = typed.substr(0, size);
                   typed.erase(0, given.size());
                   return given;
                 }};
    s.notify = [this](SemihostingNotice notice, std::string_view name) {
      notices.emplace_back(notice, std::string(name));
    };
    return s;
  }

  // Unlike the memory callbacks, this does not check bounds: at + size must stay within the 1,024
  // bytes.
  void put(std::uint32_t at, const void* data, std::size_t size) {
    std::memcpy(&ram[at], data, size);
  }
  // Places the values one after another, four bytes apart: words(0x40, {a, b}) puts b at 0x44.
  void words(std::uint32_t at, std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) {
      put(at, &v, 4);
      at += 4;
    }
  }
  std::uint32_t word(std::uint32_t at) const {
    std::uint32_t v = 0;
    std::memcpy(&v, &ram[at], 4);
    return v;
  }
  std::string text(std::uint32_t at, std::size_t size) const {
    return {reinterpret_cast<const char*>(&ram[at]), size};
  }
  Semihosting::Outcome call(std::uint32_t op, std::uint32_t arg, Tick now = 0) {
    return host.call(op, arg, memory, now);
  }
  // SYS_ERRNO gives the error of an earlier call, so ask right after the failure, before another
  // call can replace it.
  std::uint32_t errno_value() { return call(0x13, 0).r0; }

  // SYS_OPEN of a name placed at 0x300; the handle or -1.
  std::uint32_t open(std::string_view name, std::uint32_t mode) {
    // No NUL is written after the name, and the rest of a longer earlier name may follow it, so
    // the length in the block has to end it. The block's three words stop at 0x2FC, just below the
    // name.
    put(0x300, name.data(), name.size());
    words(0x2F0, {0x300, mode, static_cast<std::uint32_t>(name.size())});
    return call(0x01, 0x2F0).r0;
  }
  // SYS_READ into 0x200: the bytes not read.
  std::uint32_t read(std::uint32_t handle, std::uint32_t length) {
    // The block is handle, buffer, length. Data at 0x200 may take 240 bytes before it reaches the
    // block that open() uses.
    words(0x10, {handle, 0x200, length});
    return call(0x06, 0x10).r0;
  }
  // SYS_WRITE of text placed at 0x200: the bytes not written.
  std::uint32_t write(std::uint32_t handle, std::string_view data) {
    put(0x200, data.data(), data.size());
    words(0x10, {handle, 0x200, static_cast<std::uint32_t>(data.size())});
    return call(0x05, 0x10).r0;
  }
  // For calls whose block starts with a handle. The second word is the position for SYS_SEEK;
  // calls that take the handle alone have no use for it.
  std::uint32_t on_handle(std::uint32_t op, std::uint32_t handle, std::uint32_t more = 0) {
    words(0x20, {handle, more});
    return call(op, 0x20).r0;
  }
};

TEST(Semihosting, WritesGoToTheirStreamAndReturnWhatWasNotWritten) {
  Console c;
  EXPECT_EQ(c.write(1, "hello"), 0u);
  EXPECT_EQ(c.write(2, "hell"), 0u);
  EXPECT_EQ(c.out, "hello");
  EXPECT_EQ(c.err, "hell");
  EXPECT_EQ(c.write(99, "hello"), 5u) << "nothing written to a handle that is not open";
  EXPECT_EQ(c.errno_value(), 9u) << "EBADF";
  EXPECT_EQ(c.write(0, "in"), 2u) << "stdin is not written";
  // SYS_WRITEC gets the address of its character, not the character itself.
  c.put(0x40, "x\0", 2);
  c.call(0x03, 0x40);  // SYS_WRITEC
  // SYS_WRITE0 has no length, so the NUL has to be in memory; it ends the text and is not written
  // out.
  c.put(0x40, "zero\0", 5);
  c.call(0x04, 0x40);  // SYS_WRITE0
  EXPECT_EQ(c.out, "helloxzero");
}

// The mode is an index into the fopen modes: 0 to 3 read, 4 to 7 write, 8 to 11 append, and 12 is
// past the last.
TEST(Semihosting, TheConsoleOpensForEachModeAsStdinStdoutAndStderr) {
  Console c;
  EXPECT_EQ(c.open(":tt", 0), 0u);
  EXPECT_EQ(c.open(":tt", 3), 0u);
  EXPECT_EQ(c.open(":tt", 4), 1u);
  EXPECT_EQ(c.open(":tt", 8), 2u) << "append is stderr (STDOUT_STDERR)";
  EXPECT_EQ(c.open(":tt", 12), kFailed);
  EXPECT_EQ(c.errno_value(), 22u) << "EINVAL";
  EXPECT_EQ(c.on_handle(0x02, 1), 0u) << "closing the console leaves it open";
  EXPECT_EQ(c.write(1, "still"), 0u);
  EXPECT_EQ(c.on_handle(0x09, 0), 1u) << "the console is a terminal";
  EXPECT_EQ(c.on_handle(0x0C, 1), 0u) << "its length is 0";
  EXPECT_EQ(c.on_handle(0x0A, 1, 0), kFailed) << "and it does not seek";
  EXPECT_EQ(c.errno_value(), 29u) << "ESPIPE";
  EXPECT_EQ(c.on_handle(0x09, 7), kFailed);
  EXPECT_EQ(c.errno_value(), 9u);
}

TEST(Semihosting, AReadGivesWhatTheConsoleHasAndAllOfItNotReadAtTheEnd) {
  Console c;
  EXPECT_EQ(c.read(0, 8), 3u) << "5 of 8 bytes read";
  EXPECT_EQ(c.text(0x200, 5), "typed");
  EXPECT_EQ(c.read(0, 8), 8u) << "the end of the input: nothing read";
  EXPECT_EQ(c.read(1, 8), 8u) << "stdout is not read";
  EXPECT_EQ(c.errno_value(), 9u);
  // Input that arrives after an end of input is read again; the end is not remembered.
  c.typed = "ab";
  EXPECT_EQ(c.call(0x07, 0).r0, static_cast<std::uint32_t>('a')) << "SYS_READC";
  EXPECT_EQ(c.call(0x07, 0).r0, static_cast<std::uint32_t>('b'));
  // Two characters came and went without a notice; it takes the read past the end to cause one.
  EXPECT_TRUE(c.notices.empty());
  EXPECT_EQ(c.call(0x07, 0).r0, kFailed) << "-1 at the end of the input";
  EXPECT_EQ(c.call(0x07, 0).r0, kFailed);
  ASSERT_EQ(c.notices.size(), 1u) << "told once";
  EXPECT_EQ(c.notices[0].first, SemihostingNotice::ReadCharPastEnd);
}

TEST(Semihosting, TheFeaturesFileOffersExitExtendedAndStdoutStderr) {
  Console c;
  // The file is the four bytes `SHFB` and one byte of feature bits: 0x03 sets bit 0, the extended
  // exit, and bit 1, the separate stdout and stderr.
  const std::uint32_t h = c.open(":semihosting-features", 0);
  // 0 to 2 belong to the console.
  ASSERT_GE(h, 3u);
  EXPECT_EQ(c.on_handle(0x0C, h), 5u);
  EXPECT_EQ(c.on_handle(0x09, h), 0u) << "not a terminal";
  EXPECT_EQ(c.read(h, 4), 0u);
  EXPECT_EQ(c.text(0x200, 4), "SHFB");
  EXPECT_EQ(c.read(h, 4), 3u) << "one byte left";
  EXPECT_EQ(c.ram[0x200], 0x03);
  EXPECT_EQ(c.on_handle(0x0A, h, 4), 0u) << "SYS_SEEK";
  EXPECT_EQ(c.read(h, 1), 0u);
  EXPECT_EQ(c.ram[0x200], 0x03);
  EXPECT_EQ(c.write(h, "x"), 1u) << "it is read-only";
  EXPECT_EQ(c.on_handle(0x02, h), 0u);
  EXPECT_EQ(c.on_handle(0x02, h), kFailed) << "closed once";
  EXPECT_EQ(c.open(":semihosting-features", 4), kFailed);
  EXPECT_EQ(c.errno_value(), 13u) << "EACCES";
  // Getting h back also shows that the refused open for writing took no handle.
  EXPECT_EQ(c.open(":semihosting-features", 1), h) << "the lowest free handle again";
}

TEST(Semihosting, HostFilesAreOffWithoutARoot) {
  Console c;
  EXPECT_EQ(c.open("/etc/passwd", 0), kFailed);
  EXPECT_EQ(c.errno_value(), 13u) << "EACCES";
  EXPECT_EQ(c.open("x.txt", 4), kFailed);
  // Both refused opens give a notice, the one for reading and the one for writing, each with the
  // name asked for.
  ASSERT_EQ(c.notices.size(), 2u);
  EXPECT_EQ(c.notices[0],
            std::make_pair(SemihostingNotice::HostFilesOff, std::string("/etc/passwd")));
}

TEST(Semihosting, TimeIsSimulatedFromTheLastResetAndTheEpochIsAdded) {
  SemihostingSettings s;
  s.epoch = 1'000'000;
  Console c(std::move(s));
  // The clock has 16,000,000 ticks a second, so a centisecond is 160,000 ticks and this is 100 of
  // them. Below, 48,000,000 ticks are 3 seconds on top of the epoch.
  EXPECT_EQ(c.call(0x10, 0, 16'000'000).r0, 100u) << "centiseconds";
  EXPECT_EQ(c.call(0x11, 0, 48'000'000).r0, 1'000'003u) << "seconds after the epoch";
  EXPECT_EQ(c.call(0x31, 0).r0, 16'000'000u) << "SYS_TICKFREQ";
  // The low word comes first: 0x1'0000'0005 is stored as 5 and then 1.
  EXPECT_EQ(c.call(0x30, 0x40, 0x1'0000'0005).r0, 0u);
  EXPECT_EQ(c.word(0x40), 5u);
  EXPECT_EQ(c.word(0x44), 1u) << "SYS_ELAPSED: 64 bits of ticks";
  // Later times count from this tick: 32,000,000 - 16,000,000 is one second. The epoch is still
  // added.
  c.host.reset(16'000'000);
  EXPECT_EQ(c.call(0x10, 0, 32'000'000).r0, 100u) << "the clock starts again at a reset";
  EXPECT_EQ(c.call(0x11, 0, 32'000'000).r0, 1'000'001u);
  c.call(0x30, 0x40, 16'000'010);
  EXPECT_EQ(c.word(0x40), 10u);
}

TEST(Semihosting, ExitsGiveTheStatusesQemuGives) {
  Console c;
  // SYS_EXIT takes the reason itself as its argument; the extended call further down takes the
  // address of a block with the reason and a code.
  EXPECT_EQ(c.call(0x18, 0x20026).exit->status, 0) << "SYS_EXIT, ApplicationExit";
  EXPECT_EQ(c.call(0x18, 0x20024).exit->status, 1) << "another reason";
  EXPECT_EQ(c.call(0x18, 0x20023).exit->status, 134) << "RunTimeError: abort()";
  c.words(0x40, {0x20026, 42});
  EXPECT_EQ(c.call(0x20, 0x40).exit->status, 42) << "exit(42)";
  c.words(0x40, {0x20026, 134});
  EXPECT_EQ(c.call(0x20, 0x40).exit->status, 134) << "picolibc's abort(): exit(128 + SIGABRT)";
  c.words(0x40, {0x20023, 6});
  // 128 + 6 = 134: a run-time error turns the signal number into the status a shell reports.
  EXPECT_EQ(c.call(0x20, 0x40).exit->status, 134) << "newlib's abort(): RunTimeError, SIGABRT";
  // The same code 6 under another reason does not count, and the status is plain 1.
  c.words(0x40, {0x20024, 6});
  EXPECT_EQ(c.call(0x20, 0x40).exit->status, 1);
  EXPECT_TRUE(c.call(0x20, 0x40).exit->error.empty());
}

TEST(Semihosting, AnUnservedCallEndsTheProgramNamingIt) {
  Console c;
  for (auto [op, name] : {std::pair<std::uint32_t, std::string>{0x0E, "SYS_REMOVE"},
                          {0x12, "SYS_SYSTEM"},
                          {0x99, "an unknown call"}}) {
    const auto unknown = c.call(op, 0);
    // Must hold before the lines below look into exit.
    ASSERT_TRUE(unknown.exit);
    EXPECT_EQ(unknown.exit->status, 3);
    // For the first pair this reads `semihosting: unsupported call SYS_REMOVE (0x0e)`.
    EXPECT_EQ(unknown.exit->error,
              fmt::format("semihosting: unsupported call {} (0x{:02x})", name, op));
  }
}

TEST(Semihosting, TheCommandLineFitsOrFailsWithE2big) {
  SemihostingSettings s;
  s.command_line = "tests.elf -v 3";
  Console c(std::move(s));
  // The block is the buffer and its size. The call replaces the size with the length of the text,
  // which is why the block is written anew before the second try.
  c.words(0x40, {0x100, 64});
  EXPECT_EQ(c.call(0x15, 0x40).r0, 0u);
  EXPECT_EQ(c.text(0x100, 15), std::string("tests.elf -v 3\0", 15));
  EXPECT_EQ(c.word(0x44), 14u) << "its length, without the NUL";
  // The text has 14 characters and needs 15 bytes with its NUL, so 14 is the largest size that
  // still fails.
  c.words(0x40, {0x100, 14});
  EXPECT_EQ(c.call(0x15, 0x40).r0, kFailed) << "no room for the NUL";
  EXPECT_EQ(c.errno_value(), 7u) << "E2BIG";
}

TEST(Semihosting, HeapInfoFillsTheFourWordsItIsPointedTo) {
  SemihostingSettings s;
  s.heap = {0x20000400, 0x20001800, 0x20002000, 0x20001800};
  Console c(std::move(s));
  // Two steps: the block at 0x40 holds only the address 0x80, and the four words go there.
  c.words(0x40, {0x80});
  EXPECT_EQ(c.call(0x16, 0x40).r0, 0u);
  EXPECT_EQ(c.word(0x80), 0x20000400u);
  EXPECT_EQ(c.word(0x84), 0x20001800u);
  EXPECT_EQ(c.word(0x88), 0x20002000u);
  EXPECT_EQ(c.word(0x8C), 0x20001800u);
}

TEST(Semihosting, IsErrorTellsANegativeStatus) {
  Console c;
  c.words(0x40, {kFailed});
  EXPECT_EQ(c.call(0x08, 0x40).r0, 1u);
  c.words(0x40, {5});
  EXPECT_EQ(c.call(0x08, 0x40).r0, 0u);
}

// The scratch directory itself serves as the root in these tests.
class SemihostingFilesTest : public test::ScratchDirTest {};

TEST_F(SemihostingFilesTest, AFileUnderTheRootIsWrittenSoughtReadAndMeasured) {
  SemihostingSettings s;
  s.root = std::make_shared<const SemihostingRoot>(dir_.string());
  Console c(std::move(s));
  const std::uint32_t h = c.open("out.txt", 4);  // "w"
  ASSERT_NE(h, kFailed) << c.errno_value();
  EXPECT_GE(h, 3u);
  EXPECT_EQ(c.on_handle(0x09, h), 0u) << "a file is no terminal";
  EXPECT_EQ(c.write(h, "hello world"), 0u);
  EXPECT_EQ(c.on_handle(0x0C, h), 11u);
  EXPECT_EQ(c.on_handle(0x02, h), 0u);
  // Read only after the close, when the text must have reached the host's file.
  EXPECT_EQ(test::slurp(dir_ / "out.txt"), "hello world");

  const std::uint32_t r = c.open("out.txt", 0);
  // Position 6 is just after `hello `, so the five bytes of `world` are left.
  EXPECT_EQ(c.on_handle(0x0A, r, 6), 0u);
  EXPECT_EQ(c.read(r, 10), 5u) << "5 of 10 read: the end of the file";
  EXPECT_EQ(c.text(0x200, 5), "world");
  EXPECT_EQ(c.read(r, 10), 10u) << "at the end nothing is read";
  EXPECT_EQ(c.write(r, "x"), 1u) << "opened for reading";
  EXPECT_EQ(c.errno_value(), 9u) << "EBADF, from the host";

  // The text goes to the end of the file although this handle has not sought there.
  const std::uint32_t a = c.open("out.txt", 8);  // "a"
  EXPECT_EQ(c.write(a, "!"), 0u);
  EXPECT_EQ(test::slurp(dir_ / "out.txt"), "hello world!");
  EXPECT_EQ(c.open("missing.txt", 0), kFailed);
  EXPECT_EQ(c.errno_value(), 2u) << "ENOENT";
  EXPECT_TRUE(c.notices.empty()) << "a missing file is no refusal";
}

TEST_F(SemihostingFilesTest, AResetClosesTheFilesOfTheProgramThatRanBefore) {
  SemihostingSettings s;
  s.root = std::make_shared<const SemihostingRoot>(dir_.string());
  Console c(std::move(s));
  const std::uint32_t h = c.open("f.txt", 4);
  ASSERT_NE(h, kFailed);
  // Leaves an error behind on purpose, so that the 0 after the reset is a change and not the
  // starting value.
  EXPECT_EQ(c.open("missing.txt", 0), kFailed);
  c.host.reset(100);
  EXPECT_EQ(c.errno_value(), 0u) << "errno starts again at 0";
  // All 4 bytes count as not written, and the file checked below stays empty.
  EXPECT_EQ(c.write(h, "late"), 4u);
  EXPECT_EQ(c.errno_value(), 9u) << "the handle is closed";
  EXPECT_EQ(test::slurp(dir_ / "f.txt"), "");
}

TEST_F(SemihostingFilesTest, OpenFilesAreBounded) {
  SemihostingSettings s;
  s.root = std::make_shared<const SemihostingRoot>(dir_.string());
  Console c(std::move(s));
  for (std::size_t n = 0; n < SemihostingFiles::kMaxOpen; ++n) {
    // The features file takes up a handle without a host file, so the limit is reached without
    // touching the disk.
    ASSERT_NE(c.open(":semihosting-features", 0), kFailed) << n;
  }
  EXPECT_EQ(c.open(":semihosting-features", 0), kFailed);
  EXPECT_EQ(c.errno_value(), 24u) << "EMFILE";
  // Mode 4 creates a missing file. Were the limit noticed only after the host's open, an empty
  // f.txt would be left behind.
  EXPECT_EQ(c.open("f.txt", 4), kFailed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "f.txt")) << "a file opened must be closed again";
}

}  // namespace
}  // namespace velmor
