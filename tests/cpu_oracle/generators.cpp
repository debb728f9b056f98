/*
 * Ties each instruction group to its item generator and stream length, and builds a stream by
 * running that generator repeatedly into one Stream. The set-up helpers that the generators share,
 * for operands, sp and skipped code, append to the Stream they are given or return a new one.
 */
#include "generators.hpp"

#include "memory_layout.hpp"

namespace velmor::oracle {

namespace {

// A few thousand instructions a group in the short run: streams of a few dozen items.
constexpr Group kGroups[] = {
    {"data_processing_16", data_processing_16, 48},
    {"modified_immediate", modified_immediate, 48},
    {"plain_immediate", plain_immediate, 48},
    {"shifted_register", shifted_register, 48},
    {"register_shift", register_shift, 48},
    {"multiply_divide", multiply_divide, 48},
    {"wide_sums", wide_sums, 48},
    {"saturate_bitfield", saturate_bitfield, 48},
    {"extend_reverse", extend_reverse, 48},
    {"load_store_single", load_store_single, 32},
    {"load_literal", load_literal, 48},
    {"load_store_dual", load_store_dual, 32},
    {"load_store_multiple", load_store_multiple, 32},
    {"push_pop", push_pop, 32},
    {"table_branch", table_branch, 24},
    {"branches", branches, 32},
    {"it_blocks", it_blocks, 24},
    {"exclusives", exclusives, 24},
    {"system_registers", system_registers, 48},
    {"undefined_on_cortex_m3", undefined_on_cortex_m3, 1, true},
};

}  // namespace

std::span<const Group> groups() {
  return kGroups;
}

Stream generate(const Group& group, Random& random) {
  Stream s(kStreamBase);
  // Items share one stream and nothing is reset between them, so registers and flags left by one
  // item become inputs to the next.
  for (unsigned n = 0; n < group.items_per_stream; ++n) group.item(random, s);
  return s;
}

void seed_operands(Random& random, Stream& s) {
  if (random.percent(25)) s.randomize_flags(random, random.data_register());
  // The two registers are drawn independently and may be the same one.
  for (int n = 0; n < 2; ++n) s.maybe_seed(random, random.data_register());
}

void point_stack_into_sram(Random& random, Stream& s, unsigned scratch) {
  s.point_into_sram(random, scratch, 4);
  // 0x4685 already names sp as the destination and the source goes in bits 6:3, so r8 as scratch
  // gives 0x46C5.
  s.t16(static_cast<std::uint16_t>(0x4685 | scratch << 3));  // MOV sp, scratch
}

Stream skipped_code(Random& random) {
  Stream code(0);
  const unsigned count = 1 + random.below(3);
  for (unsigned n = 0; n < count; ++n) {
    if (random.coin()) {
      emit_data_processing_16(random, code);
    } else {
      emit_modified_immediate(random, code);
    }
  }
  return code;
}

}  // namespace velmor::oracle
