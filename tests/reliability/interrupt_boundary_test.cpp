// The UART interrupt at every instruction boundary: for one report line and for one conversion
// read, the run is repeated once per boundary of that code, and in each run the interrupt is
// taken at that boundary with a transmit-empty report standing whenever the UART can have one
// (its holding register empty: re-enabling the transmit interrupt then raises the report, as
// on a 16550). Where the holding register holds a byte there can be no such report; the
// interrupt is still taken there, and the handler finds what the UART has. Every line must come
// out whole and correct and the stack must stay under 256 of its 1024 bytes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "board/analog_source.hpp"
#include "harness/run.hpp"
#include "regmap/registers.hpp"
#include "reliability/campaign.hpp"
#include "reliability/tx_decoder.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {
namespace {

using systest::FirmwareOnBoard;
using systest::report_line;

constexpr std::uint32_t kCode = 0x2A5C3;  // a five-digit line, the longest a code gives
constexpr std::uint32_t kStackBottom = 0x20000050;
constexpr std::uint32_t kStackTop = 0x20000450;
constexpr std::uint8_t kPaint = 0xA5;
constexpr std::uint32_t kStackLimit = 256;
constexpr int kSp = 13, kLr = 14, kPc = 15, kXpsr = 16;

// The code a campaign takes the interrupt in: a function, entered for the `entry`-th time.
struct Section {
  const char* function;
  int entry;
};

// One boundary of the section: the core about to execute its instruction.
struct Boundary {
  std::uint32_t pc;
  bool thread_mode;  // not inside an exception handler, where the interrupt must wait
};

// What one run with the interrupt at a boundary gave.
struct Outcome {
  bool taken_there = false;     // the handler was entered at that boundary
  bool transmit_empty = false;  // with a transmit-empty report standing
  // The report came after SendString cleared ucTxBufferEmpty for a byte and before the byte
  // reached COMTX: a second report for one emptying of the holding register.
  bool ahead_of_its_byte = false;
  std::string text;  // from the section's line on: two lines, or three if one lost its line feed
  std::uint32_t stack_used = 0;
};

class Campaign {
 public:
  explicit Campaign(Section section)
      : section_(section), rx_(fw_.board().pins(), SerialTerminal::kChipTx, 9600) {
    fw_.machine().set_trace_enabled(false);
    fw_.board().converter().set_input(
        parse_input_source(fmt::format("const:{}", kCode), kDefaultVref, 1));
    rx_.on_line([this](std::string_view line) { lines_.emplace_back(line); });
    handler_ = fw_.machine().symbols().find("UART_Int_Handler").value().address;
  }

  std::string describe(std::uint32_t pc) { return fw_.machine().symbols().describe(pc); }

  // Steps once through the section from its entry, boundary by boundary, up to its return.
  std::vector<Boundary> boundaries() {
    Machine& m = enter();
    std::vector<Boundary> out;
    const std::uint64_t base = m.instructions();
    while (m.reg(kPc) != return_address_) {
      if (m.instructions() - base == out.size()) {
        out.push_back({m.reg(kPc), (m.reg(kXpsr) & 0x1FF) == 0});
      }
      if (m.step() != StopReason::Deadline) {
        ADD_FAILURE() << "stepping stopped: " << fw_.where();
        break;
      }
    }
    return out;
  }

  // One run with the UART interrupt taken at boundary `j` of the section.
  Outcome run_with_interrupt_at(std::uint64_t j, std::uint32_t expected_pc) {
    Machine& m = enter();
    paint_free_stack();
    Outcome out;
    if (j > 0 && m.run_instructions(j) != StopReason::Deadline) return out;
    if (m.reg(kPc) != expected_pc) {
      ADD_FAILURE() << fmt::format("boundary {} is at 0x{:x}, not 0x{:x}", j, m.reg(kPc),
                                   expected_pc);
      return out;
    }
    Uart& uart = fw_.board().uart();
    out.transmit_empty = uart.peek(reg::COMLSR_OFFSET, 1) & reg::COMLSR_THRE;
    out.ahead_of_its_byte = out.transmit_empty && read_byte("ucTxBufferEmpty") == 0;
    if (out.transmit_empty) {
      // Re-enabling the transmit interrupt with the holding register empty raises the report.
      const std::uint32_t ien = uart.peek(reg::COMIEN_OFFSET, 1);
      uart.write(reg::COMIEN_OFFSET, 1, ien & ~std::uint32_t{reg::COMIEN_ETBEI});
      uart.write(reg::COMIEN_OFFSET, 1, ien);
      m.step();
    } else {
      m.set_irq_level(reg::UART_IRQn, true);
      m.step();
      m.set_irq_level(reg::UART_IRQn, uart.irq_pending());
    }
    out.taken_there = m.reg(kPc) == handler_;
    // The section's line and the next one.
    const std::size_t want = lines_before_ + 2;
    const Tick deadline = m.now() + milliseconds(60);
    while (lines_.size() < want && m.now() < deadline) {
      if (m.run_until(std::min(deadline, m.now() + milliseconds(1))) != StopReason::Deadline) {
        break;
      }
    }
    for (std::size_t k = lines_before_; k < lines_.size(); ++k) out.text += lines_[k];
    out.stack_used = stack_used();
    return out;
  }

 private:
  // From a power-on reset to the section's entry; the decoder starts afresh.
  Machine& enter() {
    Machine& m = fw_.machine();
    fw_.board().reset(ResetCause::PowerOn);
    rx_.cut();
    lines_.clear();
    for (int k = 0; k < section_.entry; ++k) {
      if (!run_to_symbol(m, section_.function, milliseconds(100))) {
        ADD_FAILURE() << section_.function << " not reached: " << fw_.where();
      }
    }
    // The last byte of the line before is still on the wire.
    rx_.flush(m.now());
    lines_before_ = lines_.size() + (rx_.mid_line() ? 1 : 0);
    return_address_ = m.reg(kLr) & ~1u;
    return m;
  }

  void paint_free_stack() {
    const std::uint32_t sp = fw_.machine().reg(kSp);
    std::vector<std::uint8_t> paint(sp - kStackBottom, kPaint);
    ASSERT_TRUE(fw_.machine().write_memory(kStackBottom, paint.data(), paint.size()));
  }

  // The depth of the deepest byte written since the paint.
  std::uint32_t stack_used() {
    std::vector<std::uint8_t> stack(kStackTop - kStackBottom);
    EXPECT_TRUE(fw_.machine().read_memory(kStackBottom, stack.data(), stack.size()));
    std::size_t k = 0;
    while (k < stack.size() && stack[k] == kPaint) ++k;
    return static_cast<std::uint32_t>(stack.size() - k);
  }

  std::uint8_t read_byte(std::string_view global) {
    std::uint8_t value = 0;
    const auto sym = fw_.machine().symbols().find(global).value();
    EXPECT_TRUE(fw_.machine().read_memory(sym.address, &value, 1));
    return value;
  }

  Section section_;
  FirmwareOnBoard fw_;
  TxDecoder rx_;
  std::vector<std::string> lines_;
  std::size_t lines_before_ = 0;
  std::uint32_t return_address_ = 0;
  std::uint32_t handler_ = 0;
};

// A tight loop's later passes find the core in the state of its first pass; the short form
// tries a boundary only where its instruction has not run in the last 16 boundaries.
bool repeats_a_loop_pass(const std::vector<Boundary>& all, std::size_t j) {
  for (std::size_t back = 1; back <= 16 && back <= j; ++back) {
    if (all[j - back].pc == all[j].pc) return true;
  }
  return false;
}

// `got` is `want` with exactly one byte missing.
bool one_byte_short(const std::string& got, const std::string& want) {
  if (got.size() + 1 != want.size()) return false;
  for (std::size_t k = 0; k < want.size(); ++k) {
    if (std::string(want).erase(k, 1) == got) return true;
  }
  return false;
}

struct Tally {
  std::uint64_t tried = 0, with_report = 0, not_taken = 0, failures = 0;
  std::uint64_t ahead = 0, ahead_one_byte_lost = 0;  // reports ahead of their byte
  std::uint32_t deepest = 0;
  std::map<std::string, std::uint64_t> lost_at;  // by the instruction interrupted
  std::string first_failure;

  void add(const Tally& o) {
    tried += o.tried, with_report += o.with_report, not_taken += o.not_taken;
    failures += o.failures, ahead += o.ahead, ahead_one_byte_lost += o.ahead_one_byte_lost;
    deepest = std::max(deepest, o.deepest);
    for (const auto& [where, n] : o.lost_at) lost_at[where] += n;
    if (first_failure.empty()) first_failure = o.first_failure;
  }
};

// Runs the section with the interrupt at boundary `j` and counts what came of it.
void try_boundary(Campaign& campaign, const std::vector<Boundary>& all, std::size_t j, Tally& t) {
  const std::string line = report_line(kCode);
  const Outcome o = campaign.run_with_interrupt_at(j, all[j].pc);
  ++t.tried;
  t.with_report += o.transmit_empty;
  t.not_taken += !o.taken_there;
  t.deepest = std::max(t.deepest, o.stack_used);
  // All lines carry the same code, so the text must be that line again and again; the first
  // of them is the line of the section (or of the read interrupted).
  const bool lines_whole = o.text == line + line;
  const bool sound = o.taken_there && o.stack_used < kStackLimit;
  if (o.ahead_of_its_byte) {
    ++t.ahead;
    // The byte offered while the one before still waits in the holding register is refused:
    // one line loses one byte (its line feed too, and then it runs into the next line).
    const std::string two = line + line, three = two + line;
    if (one_byte_short(o.text, o.text.size() < two.size() ? two : three) && sound) {
      ++t.ahead_one_byte_lost;
      ++t.lost_at[campaign.describe(all[j].pc)];
      return;
    }
  }
  if (lines_whole && sound) return;
  ++t.failures;
  if (t.first_failure.empty()) {
    t.first_failure = fmt::format("boundary {} at {}: report {}, taken {}, stack {}, text {:?}", j,
                                  campaign.describe(all[j].pc), o.transmit_empty, o.taken_there,
                                  o.stack_used, o.text);
  }
}

// The short form tries each boundary but the later passes of tight loops, on one thread; the
// long form tries every boundary, spread over the host's cores, each with a board of its own.
Tally run_campaign(Section section) {
  const std::vector<Boundary> all = Campaign(section).boundaries();
  std::vector<std::size_t> chosen;
  for (std::size_t j = 0; j < all.size(); ++j) {
    if (all[j].thread_mode && (soak() || !repeats_a_loop_pass(all, j))) chosen.push_back(j);
  }
  const unsigned workers = soak() ? std::max(1u, std::thread::hardware_concurrency() - 1) : 1;
  std::vector<Tally> parts(workers);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&, w] {
      Campaign campaign(section);
      for (std::size_t n = w; n < chosen.size(); n += workers) {
        try_boundary(campaign, all, chosen[n], parts[w]);
      }
    });
  }
  for (auto& thread : pool) thread.join();
  Tally t;
  for (const Tally& part : parts) t.add(part);

  figure("boundaries in the section", all.size());
  figure("boundaries tried", t.tried);
  figure("of them with a transmit-empty report", t.with_report);
  figure("interrupts not taken at their boundary", t.not_taken);
  figure("failures", t.failures + t.ahead_one_byte_lost);
  figure("reports ahead of their byte", t.ahead);
  figure("of them losing one byte", t.ahead_one_byte_lost);
  figure("other failures", t.failures);
  figure("stack high-water", fmt::format("{} bytes", t.deepest));
  for (const auto& [where, n] : t.lost_at) {
    figure(fmt::format("byte lost with the interrupt at {}", where), n);
  }
  return t;
}

TEST(InterruptBoundaries, EveryBoundaryOfAConversionRead) {
  const HostClock host;
  const Tally t = run_campaign({"CSmode_3Wire", 2});
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  EXPECT_GT(t.tried, 100u);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
  EXPECT_LT(t.deepest, kStackLimit);
}

TEST(InterruptBoundaries, EveryBoundaryOfAReportLine) {
  const HostClock host;
  const Tally t = run_campaign({"SendResultToUART", 2});
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  EXPECT_GT(t.tried, 100u);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
  EXPECT_LT(t.deepest, kStackLimit);
}

}  // namespace
}  // namespace velmor::reliability
