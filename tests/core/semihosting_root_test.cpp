// --semihosting-root: names under the directory open, and each kind of escape is refused with
// EACCES without the host file outside being looked at, opened, created or truncated.
#include "core/semihosting_root.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "cli/scratch_dir.hpp"

namespace velmor {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh `root` with a sibling `outside`, so one `..` too many, or a link, can
// really reach a file that exists.
class SemihostingRootTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    root_ = dir_ / "root";
    outside_ = dir_ / "outside";
    fs::create_directories(root_ / "sub" / "deeper");
    fs::create_directories(outside_);
    write(root_ / "in.txt", "inside");
    write(root_ / "sub" / "deeper" / "d.txt", "deep");
    write(outside_ / "secret.txt", "secret");
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step reads it.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  // Opens through the root; the contents read, or "" when refused (with error and escaped).
  struct Result {
    std::string text;
    int error = 0;
    bool escaped = false;
  };
  // Builds a new root for each call and closes what it opened. At most 64 bytes are read, and a
  // write-only open leaves the text empty.
  Result open(std::string_view name, int flags = O_RDONLY) {
    const SemihostingRoot root(root_.string());
    const SemihostingRoot::Opened o = root.open(name, flags);
    Result r{"", o.error, o.escaped};
    if (o.fd >= 0) {
      char buf[64];
      const ssize_t n = ::read(o.fd, buf, sizeof buf);
      if (n > 0) r.text.assign(buf, static_cast<std::size_t>(n));
      ::close(o.fd);
    }
    return r;
  }
  // Reading the secret back matters most with O_TRUNC: an open that reported the refusal only
  // after opening the file would already have emptied it.
  void expect_escape(std::string_view name, int flags = O_RDONLY) {
    const Result r = open(name, flags);
    EXPECT_TRUE(r.escaped) << name;
    EXPECT_EQ(r.error, EACCES) << name;
    EXPECT_EQ(test::slurp(outside_ / "secret.txt"), "secret") << name << " touched the file";
  }

  fs::path root_, outside_;
};

TEST_F(SemihostingRootTest, NamesUnderTheRootOpen) {
  EXPECT_EQ(open("in.txt").text, "inside");
  EXPECT_EQ(open("./sub/deeper/d.txt").text, "deep");
  // Two levels down and two up end at the root itself, which is still inside.
  EXPECT_EQ(open("sub//deeper/../../in.txt").text, "inside") << "`..` below the root";
  EXPECT_EQ(open((root_ / "sub/deeper/d.txt").string()).text, "deep") << "absolute, inside";
  EXPECT_EQ(open(fs::absolute(root_).string() + "/./in.txt").text, "inside");
}

TEST_F(SemihostingRootTest, SymlinksThatStayInsideAreFollowed) {
  fs::create_symlink("sub/deeper/d.txt", root_ / "link.txt");
  fs::create_directory_symlink("sub/deeper", root_ / "dirlink");
  // An absolute target is no escape by itself; what counts is where it leads.
  fs::create_symlink((root_ / "in.txt").string(), root_ / "sub" / "absolute.txt");
  // A relative target starts from the link's own directory: `sub/..` is the root.
  fs::create_symlink("../in.txt", root_ / "sub" / "up.txt");
  EXPECT_EQ(open("link.txt").text, "deep");
  EXPECT_EQ(open("dirlink/d.txt").text, "deep");
  // dirlink leads to sub/deeper, so the two `..` pass sub and end at the root. Shortening the text
  // first would turn `dirlink/..` into the root and the second `..` into an escape.
  EXPECT_EQ(open("dirlink/../../in.txt").text, "inside")
      << "`..` after a link goes up from where the link leads, as the kernel resolves it";
  EXPECT_EQ(open("sub/absolute.txt").text, "inside");
  EXPECT_EQ(open("sub/up.txt").text, "inside");
}

TEST_F(SemihostingRootTest, DotDotOutOfTheRootIsRefused) {
  expect_escape("../outside/secret.txt");
  expect_escape("sub/../../outside/secret.txt");
  expect_escape("..");
  // The file does not exist yet, so this shows that a refused open does not create it either.
  expect_escape("../outside/new.txt", O_WRONLY | O_CREAT | O_TRUNC);
  EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
}

TEST_F(SemihostingRootTest, AbsolutePathsOutsideTheRootAreRefused) {
  expect_escape((outside_ / "secret.txt").string());
  expect_escape((outside_ / "secret.txt").string(), O_WRONLY | O_TRUNC);
  expect_escape("/etc/passwd");
  // This text does begin with the root's path and a separator, so comparing prefixes is not
  // enough; the `..` has to be resolved.
  expect_escape((root_ / ".." / "outside" / "secret.txt").string());
  expect_escape(root_.string() + "-not/x.txt");  // only begins like the root
}

TEST_F(SemihostingRootTest, SymlinksThatPointOutAreRefusedAndTheirTargetsUntouched) {
  fs::create_symlink(outside_ / "secret.txt", root_ / "abs.txt");
  fs::create_symlink("../outside/secret.txt", root_ / "rel.txt");
  fs::create_directory_symlink(outside_, root_ / "sub" / "out");
  // The first hop stays inside the root and only the second leaves it, so every link in a chain
  // has to be checked.
  fs::create_symlink("rel.txt", root_ / "chain.txt");
  // The target is missing: a plain open with O_CREAT would follow the link and create it outside.
  fs::create_symlink(outside_ / "created.txt", root_ / "dangling.txt");
  expect_escape("abs.txt");
  expect_escape("rel.txt", O_WRONLY | O_TRUNC);
  expect_escape("sub/out/secret.txt");
  expect_escape("sub/out/new.txt", O_WRONLY | O_CREAT);
  expect_escape("chain.txt", O_RDWR);
  expect_escape("dangling.txt", O_WRONLY | O_CREAT | O_TRUNC);
  EXPECT_FALSE(fs::exists(outside_ / "created.txt")) << "nothing is created outside";
  EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
}

TEST_F(SemihostingRootTest, TheRootMayBeGivenThroughASymlinkAndRelatively) {
  fs::create_directory_symlink(root_, dir_ / "alias");
  const SemihostingRoot root((dir_ / "alias").string());
  // The root's real path and the alias it was given by must both count as inside.
  for (const fs::path& spelling : {dir_ / "alias" / "in.txt", root_ / "in.txt"}) {
    const auto o = root.open(spelling.string(), O_RDONLY);
    EXPECT_GE(o.fd, 0) << spelling;
    if (o.fd >= 0) ::close(o.fd);
  }
  // The working directory belongs to the whole process, so it is put back before the check,
  // whatever the open gave.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  const SemihostingRoot relative("root");
  const auto o = relative.open((root_ / "in.txt").string(), O_RDONLY);
  fs::current_path(cwd);
  EXPECT_GE(o.fd, 0);
  if (o.fd >= 0) ::close(o.fd);
}

TEST_F(SemihostingRootTest, OnlyRegularFilesOpen) {
  EXPECT_EQ(open("sub").error, EISDIR);
  EXPECT_EQ(open("sub/").error, EISDIR);
  EXPECT_EQ(open(".").error, EISDIR);
  EXPECT_EQ(open(root_.string()).error, EISDIR);
  // A plain read-only open of a FIFO blocks until someone opens it for writing, which would hang
  // the test here.
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(open("fifo").error, EACCES) << "refused, and the open does not wait for a writer";
  EXPECT_EQ(open("in.txt/x").error, ENOTDIR);
  EXPECT_EQ(open("missing/x.txt").error, ENOENT);
  EXPECT_EQ(open("").error, ENOENT);
  // The explicit length 8 keeps the NUL and the `x` after it in the name; without it the view
  // would end at `in.txt`, which opens.
  EXPECT_EQ(open(std::string_view("in.txt\0x", 8)).error, EINVAL);
  EXPECT_FALSE(open("in.txt").escaped);
}

// a leads to b and b to a. Both stay inside, so the error is the loop's own and not an escape.
TEST_F(SemihostingRootTest, ALoopOfLinksEnds) {
  fs::create_symlink("b", root_ / "a");
  fs::create_symlink("a", root_ / "b");
  const Result r = open("a");
  EXPECT_EQ(r.error, ELOOP);
  EXPECT_FALSE(r.escaped);
}

TEST_F(SemihostingRootTest, FilesAreCreatedUnderTheRoot) {
  const SemihostingRoot root(root_.string());
  const auto o = root.open("sub/new.txt", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(o.fd, 0) << o.error;
  ASSERT_EQ(::write(o.fd, "made", 4), 4);
  ::close(o.fd);
  EXPECT_EQ(test::slurp(root_ / "sub" / "new.txt"), "made");
}

TEST_F(SemihostingRootTest, ARootThatIsNoDirectoryIsRefused) {
  EXPECT_THROW(SemihostingRoot((dir_ / "missing").string()), std::runtime_error);
  try {
    SemihostingRoot((root_ / "in.txt").string());
    FAIL();
  } catch (const std::runtime_error& e) {
    // The message starts with the path as the caller gave it.
    EXPECT_EQ(std::string(e.what()), (root_ / "in.txt").string() + ": not a directory");
  }
}

}  // namespace
}  // namespace velmor
