/*
 * Builds a random machine around an instruction stream, runs it on our core and on Unicorn, and
 * reports the first disagreement as text. The run steps both cores from the same setup, comparing
 * state and SRAM after each Unicorn step and recording our state after each instruction. If the
 * stream reaches its end, our core replays it in longer runs that are checked against that
 * recording. An empty mismatch in the result means that everything compared agreed.
 */
#include "lockstep.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "memory_layout.hpp"

namespace velmor::oracle {

StreamSetup random_setup(Random& random, Stream stream) {
  StreamSetup setup;
  setup.flash.resize(kFlashSize);
  for (auto& byte : setup.flash) byte = static_cast<std::uint8_t>(random.bits(8));
  // The stream goes over the random fill, so literal loads that reach outside the code still read
  // varied data.
  std::copy(stream.bytes().begin(), stream.bytes().end(),
            setup.flash.begin() + (stream.base() - kFlashBase));
  setup.sram.resize(kSramSize);
  for (auto& byte : setup.sram) byte = static_cast<std::uint8_t>(random.bits(8));
  for (auto& reg : setup.start.r) reg = random.operand();
  // Clearing the low two bits keeps both stack pointers word aligned: an offset of 0x107 becomes
  // 0x104.
  setup.start.msp = kDataWindow + (random.below(kDataWindowSize) & ~3u);
  setup.start.psp = kDataWindow + (random.below(kDataWindowSize) & ~3u);
  // The loop above also filled r13 and r15 with random operands. Here sp is made to match msp, and
  // pc is set to the first instruction.
  setup.start.r[13] = setup.start.msp;
  setup.start.r[15] = stream.base();
  // The five bits land in 31:27 as N, Z, C, V and Q, so 0b10100 gives 0xA0000000, which sets N and
  // C.
  setup.start.apsr = random.bits(5) << 27;
  // The move comes last because the bytes and the base of the stream are read above.
  setup.stream = std::move(stream);
  return setup;
}

LockstepResult Lockstep::run(const StreamSetup& setup, bool ends_in_fault) {
  own_.load(setup.flash, setup.sram, setup.start);
  unicorn_.load(setup.flash, setup.sram, setup.start);
  const std::uint32_t end = setup.stream.here();
  LockstepResult result;
  // Streams only branch forward, so a stream of n instructions ends within n steps.
  const std::size_t limit = setup.stream.instructions().size() + 1;
  // trace[i] is our state after i instructions, with the start state at index 0. check_block_runs
  // relies on this indexing.
  std::vector<CoreState> trace{setup.start};
  for (std::size_t step = 0; step < limit; ++step) {
    const CoreState before = own_.state();
    const std::uint32_t pc = before.r[15];
    // Tested before stepping, since the flash past the end holds random bytes that must not be
    // executed. The extra step in the limit leaves room for this test after the last instruction.
    if (pc == end) {
      if (ends_in_fault) {
        result.mismatch = report(setup, pc, before, {"the stream ended without a fault"});
      } else {
        result.mismatch = check_block_runs(setup, trace);
      }
      return result;
    }
    // Unicorn goes first because its new pc tells our core how far to follow.
    const std::string oracle_stop = unicorn_.step();
    const std::uint32_t oracle_pc = unicorn_.state().r[15];
    // Unicorn runs an IT instruction and the rest of its block as one step (unless their
    // condition is AL): our core steps until it is where Unicorn is, within the block.
    const std::uint16_t first = own_.halfword_at(pc);
    // An ITTE has a block of three, so our core may take up to four steps here. Anywhere else it
    // takes one.
    const unsigned most =
        before.itstate == 0 && is_it_instruction(first) ? 1 + it_block_length(first) : 1;
    std::string own_stop;
    for (unsigned n = 0; n < most; ++n) {
      const CoreState at = own_.state();
      // Stops early when our core has caught up, as after an IT with condition AL, or when the
      // block is over, as after a branch out of it.
      if (n > 0 && (at.r[15] == oracle_pc || at.itstate == 0)) break;
      own_stop = own_.step();
      if (!own_stop.empty()) break;
      ++result.instructions;
      trace.push_back(own_.state());
      // Checked after each of our instructions, because the comparison with Unicorn below comes
      // only once a whole block is done and would not show a wrong value inside it.
      const std::uint8_t expected = it_state_after(at.itstate, own_.halfword_at(at.r[15]));
      if (own_.state().itstate != expected) {
        result.mismatch = report(setup, at.r[15], at,
                                 {fmt::format("itstate: ours 0x{:02x}, ITAdvance gives 0x{:02x}",
                                              own_.state().itstate, expected)});
        return result;
      }
    }
    if (!own_stop.empty() || !oracle_stop.empty()) {
      // Both cores must stop, and at the same pc. For a stream meant to fault that is success, and
      // it returns without comparing registers or replaying in blocks.
      const bool agreed =
          !own_stop.empty() && !oracle_stop.empty() && own_.state().r[15] == oracle_pc;
      if (agreed && ends_in_fault) return result;
      result.mismatch =
          report(setup, pc, before,
                 {"ours: " + (own_stop.empty() ? "executed" : own_stop),
                  "unicorn: " + (oracle_stop.empty() ? "executed" : oracle_stop),
                  agreed ? "both faulted, in a stream that should not" : "one core faulted"});
      return result;
    }
    // All of SRAM is compared at every step, so a wrong store is reported at the instruction that
    // made it and not at a later load.
    std::vector<std::string> differences = state_differences(own_.state(), unicorn_.state());
    for (auto& line : memory_differences(own_.sram(), unicorn_.sram(), kSramBase)) {
      differences.push_back(std::move(line));
    }
    if (!differences.empty()) {
      result.mismatch = report(setup, pc, before, differences);
      return result;
    }
  }
  result.mismatch =
      report(setup, own_.state().r[15], own_.state(), {"the stream did not reach its end"});
  return result;
}

// Replays the stream on our core alone, once per pass, and returns an empty string if every pass
// agrees. Call it only when both cores have reached the end: the trace must hold the whole stream,
// and Unicorn's SRAM serves as the expected final memory.
std::string Lockstep::check_block_runs(const StreamSetup& setup,
                                       const std::vector<CoreState>& trace) {
  const std::uint64_t total = trace.size() - 1;
  // The whole stream in one run, then runs of a few instructions that end anywhere (inside IT
  // blocks too), then runs that stop at breakpoints every few instructions. The breakpoints
  // split the blocks there, so that whole blocks (and the host code made for them) are
  // compared instruction by instruction, where a budget would cut a block into a part.
  struct Pass {
    std::uint64_t chunk;
    std::uint64_t breakpoint_every;  // 0: none
  };
  for (const Pass pass : {Pass{total, 0}, Pass{3, 0}, Pass{7, 0}, Pass{total, 3}, Pass{total, 5}}) {
    // Each pass needs a fresh load, as the one before left registers and SRAM in their final
    // state.
    own_.load(setup.flash, setup.sram, setup.start);
    if (pass.breakpoint_every) {
      std::vector<std::uint32_t> breakpoints;
      // With 10 instructions and a spacing of 3, the breakpoints are the pcs in trace[3], trace[6]
      // and trace[9]. The start address is not chosen by index 0.
      for (std::uint64_t i = pass.breakpoint_every; i < total; i += pass.breakpoint_every) {
        breakpoints.push_back(trace[i].r[15]);
      }
      own_.set_breakpoints(std::move(breakpoints));
    }
    const std::string runs =
        pass.breakpoint_every
            ? fmt::format("runs to breakpoints every {} instructions", pass.breakpoint_every)
            : fmt::format("runs of {}", pass.chunk);
    std::uint64_t executed = 0;
    while (executed < total) {
      const CoreState before = own_.state();
      // The minimum keeps the last run from going past the end: 10 instructions in chunks of 3 run
      // as 3, 3, 3 and 1.
      const OwnCore::Run run = own_.run(std::min(pass.chunk, total - executed), true);
      // A run that makes no progress has to be an error, or this loop would never finish. It also
      // means that a run starting on a breakpoint must get past it.
      if (run.executed == 0 || !run.stop.empty()) {
        return report(setup, before.r[15], before,
                      {fmt::format("{} from here: {}", runs,
                                   run.stop.empty() ? "executed nothing" : run.stop)});
      }
      executed += run.executed;
      // The count says which recorded state to expect, wherever the run stopped.
      auto differences = state_differences(own_.state(), trace[executed]);
      if (!differences.empty()) {
        differences.insert(differences.begin(),
                           fmt::format("{} from here differ from single steps ('unicorn' below "
                                       "is our core stepped one instruction a time, which "
                                       "agreed with Unicorn)",
                                       runs));
        return report(setup, before.r[15], before, differences);
      }
    }
    // SRAM is compared only here, since the trace holds core states and no memory for the points
    // between.
    auto differences = memory_differences(own_.sram(), unicorn_.sram(), kSramBase);
    if (!differences.empty()) {
      differences.insert(differences.begin(),
                         fmt::format("SRAM at the end of the stream, {}", runs));
      return report(setup, setup.stream.here(), own_.state(), differences);
    }
  }
  return {};
}

std::string Lockstep::listing(const StreamSetup& setup, std::uint32_t marked) {
  std::string text;
  const Stream& stream = setup.stream;
  const auto byte_at = [&](std::uint32_t address) { return setup.flash[address - kFlashBase]; };
  std::uint32_t at = stream.base();
  for (std::uint32_t address : stream.instructions()) {
    // A gap between the previous instruction's end and the next address is data placed in the
    // stream, printed as bytes and not disassembled.
    if (at < address) {
      text += fmt::format("  0x{:08x}: data", at);
      for (; at < address; ++at) text += fmt::format(" {:02x}", byte_at(at));
      text += '\n';
    }
    // Halfwords are little-endian: bytes 00 BF read as 0xBF00.
    const std::uint16_t hw1 =
        static_cast<std::uint16_t>(byte_at(address) | byte_at(address + 1) << 8);
    const std::uint32_t size = is_wide(hw1) ? 4 : 2;
    std::string hex = fmt::format("{:04x}", hw1);
    if (size == 4) {
      hex += fmt::format(" {:04x}", byte_at(address + 2) | byte_at(address + 3) << 8);
    }
    const std::span<const std::uint8_t> code(&setup.flash[address - kFlashBase], size);
    text += fmt::format("{} 0x{:08x}: {:<9}  {}\n", address == marked ? '>' : ' ', address, hex,
                        disassembler_.text(code, address));
    at = address + size;
  }
  return text;
}

std::string Lockstep::report(const StreamSetup& setup, std::uint32_t pc, const CoreState& before,
                             const std::vector<std::string>& differences) {
  // Four bytes are enough for a wide instruction. When pc is the end of the stream, this shows
  // whatever follows it in flash, and the listing has no marked line.
  const std::span<const std::uint8_t> code(&setup.flash[pc - kFlashBase], 4);
  std::string text = fmt::format("lockstep mismatch after the step at 0x{:08x}: {}\n", pc,
                                 disassembler_.text(code, pc));
  for (const auto& line : differences) text += "  " + line + "\n";
  text += "state before the step (ours):\n" + describe(before) + "\n";
  text += "start state:\n" + describe(setup.start) + "\n";
  text += "stream ('>' marks the step):\n" + listing(setup, pc);
  return text;
}

}  // namespace velmor::oracle
