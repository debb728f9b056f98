// velmor-sim --semihosting: a test program's console output and exit status, and the one-line
// error for a call it does not serve. Without the option bkpt 0xab is a plain BKPT. The console
// reads standard input a line at a time, after the output so far, with simulated time standing
// still; the watchdog's first reset is told.
#include <gtest/gtest.h>

#include <chrono>

#include "process.hpp"
#include "scratch_dir.hpp"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// The macro has to be a string literal for the compiler to join it to the suffix. The result is a
// std::string so that tests can append a file name with +.
const std::string kPrograms = VELMOR_TARGETS_DIR "/arch/";
const std::string kRuntimes = VELMOR_TARGETS_DIR "/runtimes/";

// The value of a summary line "name: value".
std::string summary_value(const std::string& err, const std::string& name) {
  // The newline in front ties the name to the start of a line, so a longer name that ends the same
  // way does not match; a value on the very first line is not found either. The 3 below counts
  // that newline, the colon and the space: for "\nresets: 2\n" the value begins at 0 + 6 + 3 = 9.
  const auto at = err.find("\n" + name + ": ");
  if (at == std::string::npos) return "";
  const auto begin = at + name.size() + 3;
  return err.substr(begin, err.find('\n', begin) - begin);
}

TEST(Semihosting, ExitStatusAndBothStreamsOfTheProgram) {
  // main returns 7: SYS_EXIT_EXTENDED with ApplicationExit and subcode 7.
  auto r = run_sim({kPrograms + "exit_status.flash.elf", "--semihosting", "-q"});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "on stdout\n");
  // Exact equality works because -q leaves out the summary, so stderr holds just the program's own
  // text.
  EXPECT_EQ(r.err, "on stderr\n");
}

TEST(Semihosting, AnUnservedCallIsOneLineAndExitThree) {
  auto r = run_sim({kPrograms + "unsupported_call.flash.elf", "--semihosting", "-q"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "velmor-sim: semihosting: unsupported call SYS_SYSTEM (0x12)\n");
}

// The same image as in the first test, this time without the option: it stops at its first
// semihosting call, so neither of its lines comes out and its status 7 is never reported.
TEST(Semihosting, WithoutTheOptionTheCallIsABkptThatFaults) {
  auto r = run_sim({kPrograms + "exit_status.flash.elf", "--duration", "10ms"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("BKPT at pc"), std::string::npos) << r.err;
}

// Drives one run by hand through an open pipe, then repeats it with all the input ready at the
// start, and compares the two. Both leave out -q because the comparison needs the summary.
TEST(Semihosting, APromptShowsBeforeTheReadWaitsAndAReadTakesWhatALineGives) {
  // newlib-nano asks SYS_READ for 1024 bytes: the read gives the line that came.
  Child child({kRuntimes + "stdin.newlib.elf", "--semihosting"}, Stdin::Pipe);
  // The prompt has no newline and nothing has been sent yet, so it can only arrive if output is
  // passed on before the read blocks. The 10 s are host time.
  ASSERT_TRUE(child.read_out_until([](const std::string& out) { return out == "name? "; }, 10s))
      << child.out_so_far();
  child.send("Ada\n");
  // The input is still open here, so the answer shows that the read returned after one line
  // without waiting for 1024 bytes or the end of input.
  ASSERT_TRUE(
      child.read_out_until([](const std::string& out) { return out == "name? 1: [Ada]\n"; }, 10s))
      << child.out_so_far();
  child.send("Grace\n");
  // Closing the pipe is what ends the program's read loop and lets it print its total.
  child.close_input();
  const Finished typed = child.finish();
  EXPECT_EQ(typed.out, "name? 1: [Ada]\n2: [Grace]\n2 lines\n");
  EXPECT_EQ(typed.exit_code, 0);

  // The same lines at once from a pipe: the same run, to the tick.
  const Finished piped =
      Child({kRuntimes + "stdin.newlib.elf", "--semihosting"}, "Ada\nGrace\n").finish();
  EXPECT_EQ(piped.out, typed.out);
  // The typed run waited for the test on the host's clock; equal ticks and instructions show that
  // the waiting cost no simulated time.
  EXPECT_EQ(summary_value(piped.err, "simulated-ticks"),
            summary_value(typed.err, "simulated-ticks"));
  EXPECT_EQ(summary_value(piped.err, "instructions"), summary_value(typed.err, "instructions"));
  // summary_value gives "" for a missing line, and two missing values would compare equal; this
  // rules that out.
  EXPECT_NE(summary_value(piped.err, "simulated-ticks"), "");
}

// The piped "Ada" belongs to the UART, so the console's first read already meets the end and the
// program counts 0 lines. The notice is printed even with -q.
TEST(Semihosting, WithTheUartOnStdioTheConsoleReadsTheEndOfItsInput) {
  const Finished r =
      Child({kRuntimes + "stdin.newlib.elf", "--semihosting", "--serial", "stdio", "-q"}, "Ada\n")
          .finish();
  EXPECT_EQ(r.out, "name? 0 lines\n");
  EXPECT_EQ(r.err,
            "velmor-sim: semihosting: standard input is the UART's (--serial stdio): the "
            "program's console reads end of file\n");
  EXPECT_EQ(r.exit_code, 0);
}

// --exact involves a second run, as its conflict with --semihosting-root below shows, while a pipe
// can be read only once. The program must still get both lines, and its output must appear once.
TEST(Semihosting, ExactFollowsAProgramThatReadsItsInput) {
  const Finished r =
      Child({kRuntimes + "stdin.newlib.elf", "--semihosting", "--exact", "-q"}, "Ada\nGrace\n")
          .finish();
  EXPECT_EQ(r.out, "name? 1: [Ada]\n2: [Grace]\n2 lines\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Semihosting, TheOptionsAfterItNeedItAndAreChecked) {
  const std::string elf = kRuntimes + "cmdline.newlib.elf";
  // The type is spelled out because nested braces alone give the compiler nothing to deduce it
  // from. The two epoch cases lie just outside the range at either end: -1, and 4294967296, which
  // is one above the largest 32-bit value.
  for (const auto& [args, err] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--semihosting-root", "/tmp"},
            "velmor-sim: --semihosting-root: needs --semihosting as well, e.g. --semihosting-root "
            "tests/data\n"},
           {{"--semihosting-cmdline", "x"},
            "velmor-sim: --semihosting-cmdline: needs --semihosting as well, e.g. "
            "--semihosting-cmdline '-v 3'\n"},
           {{"--semihosting", "--semihosting-epoch", "-1"},
            "velmor-sim: --semihosting-epoch: '-1' is not a whole number; give one from 0 to "
            "4294967295\n"},
           {{"--semihosting", "--semihosting-epoch", "4294967296"},
            "velmor-sim: --semihosting-epoch: '4294967296' is too large; give a whole number up to "
            "4294967295\n"},
           {{"--semihosting", "--exact", "--semihosting-root", "/tmp"},
            "velmor-sim: --exact and --semihosting-root: the second run would open the files "
            "again; run them apart\n"},
       }) {
    std::vector<std::string> words = {elf};
    words.insert(words.end(), args.begin(), args.end());
    const Finished r = run_sim(words);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_EQ(r.err, err);
  }
  // The options are well formed here and the directory is what is missing, so the exit code is 1,
  // not the 2 of a wrong command line, and the program prints nothing.
  const Finished missing =
      run_sim({elf, "--semihosting", "--semihosting-root", "/nonexistent/dir", "-q"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err,
            "velmor-sim: --semihosting-root: /nonexistent/dir: No such file or directory\n");
  EXPECT_EQ(missing.out, "");
}

// The option's single string is split at spaces, and the double space yields no empty word: "-v
// 3" gives two words, three with the image. argv[0] is the path exactly as given.
TEST(Semihosting, TheCommandLineIsTheImageThenTheWordsGiven) {
  const std::string elf = kRuntimes + "cmdline.newlib.elf";
  const Finished r = run_sim({elf, "--semihosting", "-q", "--semihosting-cmdline", "-v  3"});
  EXPECT_EQ(r.out, "argc 3\nargv[0] " + elf + "\nargv[1] -v\nargv[2] 3\n");
  EXPECT_EQ(r.exit_code, 0);
}

// With a reset every 32 s, 70 s hold two of them, at 32 s and 64 s, and so three starts; the next
// would come at 96 s. --serial none keeps the UART out of stdout and the run unpaced.
TEST(Semihosting, TheFirstWatchdogResetIsToldAndTheOthersCounted) {
  const Finished r = run_sim({kRuntimes + "watchdog.newlib.elf", "--semihosting", "--duration",
                              "70s", "--serial", "none"});
  EXPECT_EQ(r.out, "started\nstarted\nstarted\n") << "reset at 32 s and 64 s";
  const std::string notice =
      "velmor-sim: the watchdog reset the chip at 32.000000000 s of simulated time: the image "
      "neither fed nor disabled the watchdog; later resets are counted in the summary\n";
  EXPECT_EQ(r.err.substr(0, notice.size()), notice);
  // Searching from the end of the first notice finds any repeat of it.
  EXPECT_EQ(r.err.find("the watchdog reset", notice.size()), std::string::npos) << "told once";
  EXPECT_EQ(summary_value(r.err, "resets"), "2");
  EXPECT_EQ(r.exit_code, 0);

  // The counterpart: the same 70 s with the watchdog off must give a single start, no notice, and
  // a count that is present and 0.
  const Finished off = run_sim({kRuntimes + "watchdog_off.newlib.elf", "--semihosting",
                                "--duration", "70s", "--serial", "none"});
  EXPECT_EQ(off.out, "started\n");
  EXPECT_EQ(off.err.find("watchdog"), std::string::npos) << off.err;
  EXPECT_EQ(summary_value(off.err, "resets"), "0");
}

TEST(Semihosting, AWatchdogResetOfAnImageThatFedItTooLateSaysSo) {
  // The firmware built to feed its watchdog too late (tests/targets/watchdog_reset.cpp).
  const Finished r = run_sim({VELMOR_TARGETS_DIR "/Korlithtest_wdtreset.elf", "--duration", "2s",
                              "--serial", "none", "--input", "const:0"});
  // Only the end of the notice is matched, which gives the cause; the time of the reset is left
  // open.
  EXPECT_NE(r.err.find(": the image did not feed the watchdog in time; later resets are "
                       "counted in the summary\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace velmor::test
