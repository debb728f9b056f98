// scripts/gen_device.py: the committed outputs are up to date, a stale output is named, and a
// broken device description is refused with a one-line message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the generator script as a child process and judges it by its exit status and its combined
// output. The fixture gives each test a fresh temporary directory, which is passed as --out-dir so
// that a test can generate files, damage them and run the script again without touching the
// committed ones. A clean --check must print nothing, and a refused run must print exactly one
// line.
struct Result {
  // Exit code of the script, or -1 when the pipe could not be opened or the command did not end by
  // exiting.
  int status;
  std::string output;  // stdout and stderr
};

// args goes to the shell as written, so one string can carry several options, and a path in it
// must hold no spaces or shell characters.
Result run_generator(const std::string& args) {
  const std::string cmd = VELMOR_SOURCE_DIR "/scripts/gen_device.py " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // The output has been read to its end by now, so the child cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is on file before the
// generator is started.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1.
int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, which needs a writable array.
    char pattern[] = "/tmp/gen_device_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The leading space lets this be appended straight after another option.
  std::string out_dir() const { return " --out-dir " + dir_.string(); }

  fs::path dir_;
};

TEST_F(Generator, CommittedFilesAreUpToDate) {
  const Result r = run_generator("--check");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

TEST_F(Generator, CheckNamesTheStaleFile) {
  ASSERT_EQ(run_generator(out_dir()).status, 0);
  ASSERT_EQ(read_file(dir_ / "Velmor.h"), read_file(VELMOR_SOURCE_DIR "/firmware/device/Velmor.h"));
  ASSERT_EQ(run_generator("--check" + out_dir()).status, 0);

  // A hand edit of one constant in the header.
  std::string header = read_file(dir_ / "Velmor.h");
  // The assertion below fails if the header no longer spells the constant this way, so the edit
  // cannot silently do nothing.
  const std::string original = "T3CON_IRQ_EN = 0x0002;";
  const auto at = header.find(original);
  ASSERT_NE(at, std::string::npos);
  header.replace(at, original.size(), "T3CON_IRQ_EN = 0x0003;");
  write_file(dir_ / "Velmor.h", header);

  const Result r = run_generator("--check" + out_dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Velmor.h"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("register_map.cpp"), std::string::npos) << r.output;
  EXPECT_EQ(count_lines(r.output), 1) << r.output;

  // A missing output counts as stale too. The header is still edited here, so the number of lines
  // is not checked again.
  fs::remove(dir_ / "register_map.cpp");
  EXPECT_NE(run_generator("--check" + out_dir()).output.find("register_map.cpp"),
            std::string::npos);
}

TEST_F(Generator, DoesNotOverwriteAFileItDidNotWrite) {
  write_file(dir_ / "Velmor.h", "// my own header\n");
  const Result r = run_generator(out_dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("refusing to overwrite"), std::string::npos) << r.output;
  EXPECT_EQ(read_file(dir_ / "Velmor.h"), "// my own header\n");
}

// Outputs that cannot be written: one line that names the path, not a Python traceback.
TEST_F(Generator, NamesAnOutputItCannotWrite) {
  fs::create_directory(dir_ / "Velmor.h");  // a directory where the header would go
  write_file(dir_ / "plain_file", "");
  for (const std::string& args : {out_dir(), " --out-dir " + (dir_ / "plain_file").string()}) {
    SCOPED_TRACE(args);
    const Result r = run_generator(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count_lines(r.output), 1) << r.output;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.output.rfind("gen_device.py: ", 0), 0u) << r.output;
  }
  EXPECT_EQ(read_file(dir_ / "plain_file"), "");
}

// Each row breaks a copy of the real description in one place.
TEST_F(Generator, RefusesABrokenDescription) {
  const std::string svd = read_file(VELMOR_SOURCE_DIR "/firmware/device/Velmor.svd");
  ASSERT_FALSE(svd.empty());
  struct Case {
    const char* what;
    std::string from, to;  // first occurrence replaced
    const char* message;
  };
  // The field row moves a two-bit field from bits 14-15 to 15-16, past a 16-bit register; the
  // reset row needs 17 bits.
  const Case cases[] = {
      {"not XML", "</device>", "", "not well-formed XML"},
      {"overlapping registers", "<addressOffset>0x04</addressOffset>",
       "<addressOffset>0x00</addressOffset>", "overlap"},
      {"reset value too wide", "<resetValue>0x00E9</resetValue>",
       "<resetValue>0x100E9</resetValue>", "reset value 0x100E9 is wider"},
      {"field past the register", "<bitOffset>14</bitOffset><bitWidth>2</bitWidth>",
       "<bitOffset>15</bitOffset><bitWidth>2</bitWidth>", "do not fit the register"},
      {"unknown derivedFrom", "derivedFrom=\"SPI0\"", "derivedFrom=\"SPIX\"",
       "names no underived peripheral"},
      {"duplicate interrupt", "<value>17</value>", "<value>18</value>", "interrupt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string broken = svd;
    const auto at = broken.find(c.from);
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, c.from.size(), c.to);
    write_file(dir_ / "broken.svd", broken);
    const Result r = run_generator("--svd " + (dir_ / "broken.svd").string() + out_dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(count_lines(r.output), 1) << r.output;
    // The directory is shared by the rows, so a header written for one row would fail the later
    // ones as well.
    EXPECT_FALSE(fs::exists(dir_ / "Velmor.h"));
  }
}

TEST_F(Generator, RejectsBadArguments) {
  for (const std::string args :
       {"--svd /nonexistent/Velmor.svd", "--no-such-option", "--out-dir /nonexistent/dir"}) {
    SCOPED_TRACE(args);
    const Result r = run_generator(args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(count_lines(r.output), 1) << r.output;
    EXPECT_EQ(r.output.rfind("gen_device.py: ", 0), 0u) << r.output;
  }
}

}  // namespace
