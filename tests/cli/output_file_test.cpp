/*
 * Checks that an output file replaces its target only on commit. Each test starts with a directory
 * of its own that holds one old file, writes through OutputFile, and then looks at the target's
 * contents and the number of entries left. A target whose directory is missing must fail in the
 * constructor, before anything is written.
 */
#include "cli/output_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmor::cli {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velmor-output-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same seed and test name give the same path again, so leftovers of an earlier run are
    // cleared first; otherwise files_in_dir() would count them.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = dir_ / "run.vcd";
    std::ofstream(target_) << "the good old file";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string contents() const {
    std::ifstream in(target_);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t files_in_dir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_, target_;
};

TEST_F(OutputFileTest, AnUncommittedRunLeavesTheOldFileAndNoLitter) {
  {
    OutputFile out(target_);
    out.stream() << "half a run";
  }
  EXPECT_EQ(contents(), "the good old file");
  // One entry is the target itself; a temporary file left behind would make it two.
  EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(OutputFileTest, CommitReplacesTheFileWithReadablePermissions) {
  OutputFile out(target_);
  out.stream() << "new";
  out.commit();
  EXPECT_EQ(contents(), "new");
  EXPECT_EQ(files_in_dir(), 1u);
  EXPECT_NE(fs::status(target_).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(OutputFileTest, AMissingDirectoryIsReportedBeforeTheRun) {
  try {
    OutputFile out(dir_ / "no-such-dir" / "run.vcd");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-dir/run.vcd: No such file or directory"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace velmor::cli
