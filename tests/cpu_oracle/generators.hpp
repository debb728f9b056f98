// The instruction generators, one an encoding group. An item is a few set-up instructions
// (operands, flags, a base register pointed into SRAM) and the instructions under test; a
// stream is a run of items. Every generated encoding is one the ARMv7-M rules define on a
// Cortex-M3: no UNPREDICTABLE register choices, no DSP or floating-point instructions.
#pragma once
#include <span>

#include "random_source.hpp"
#include "stream.hpp"

namespace velmor::oracle {

using ItemGenerator = void (*)(Random&, Stream&);

struct Group {
  const char* name;
  ItemGenerator item;
  unsigned items_per_stream;
  // Each stream is one item that ends in a fault on both cores (an encoding a Cortex-M3 does
  // not have).
  bool ends_in_fault = false;
};

std::span<const Group> groups();
Stream generate(const Group& group, Random& random);

// Single instructions with no set-up, for IT blocks and the code branches skip. None of them
// writes sp or pc or touches memory.
void emit_data_processing_16(Random& random, Stream& s);
void emit_modified_immediate(Random& random, Stream& s);
void emit_shifted_register(Random& random, Stream& s);
void emit_register_shift(Random& random, Stream& s);
void emit_plain_immediate(Random& random, Stream& s);
void emit_multiply_divide(Random& random, Stream& s);
void emit_saturate_bitfield(Random& random, Stream& s);
void emit_extend_reverse(Random& random, Stream& s);
// A load or store of any size addressed from sp, without writeback.
void emit_stack_access(Random& random, Stream& s);

// The items of each group.
void data_processing_16(Random& random, Stream& s);
void modified_immediate(Random& random, Stream& s);
void plain_immediate(Random& random, Stream& s);
void shifted_register(Random& random, Stream& s);
void register_shift(Random& random, Stream& s);
void multiply_divide(Random& random, Stream& s);
void wide_sums(Random& random, Stream& s);
void saturate_bitfield(Random& random, Stream& s);
void extend_reverse(Random& random, Stream& s);
void load_store_single(Random& random, Stream& s);
void load_literal(Random& random, Stream& s);
void load_store_dual(Random& random, Stream& s);
void load_store_multiple(Random& random, Stream& s);
void push_pop(Random& random, Stream& s);
void table_branch(Random& random, Stream& s);
void branches(Random& random, Stream& s);
void it_blocks(Random& random, Stream& s);
void exclusives(Random& random, Stream& s);
void system_registers(Random& random, Stream& s);
void undefined_on_cortex_m3(Random& random, Stream& s);

// Shared set-up: edge values in a few registers and, sometimes, random flags.
void seed_operands(Random& random, Stream& s);
// Points sp at a word in the SRAM window (MOV sp, scratch), with `scratch` left holding it.
void point_stack_into_sram(Random& random, Stream& s, unsigned scratch);
// One to three instructions a taken branch skips, in a stream of their own.
Stream skipped_code(Random& random);

}  // namespace velmor::oracle
