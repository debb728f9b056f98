/*
 * Emits x86-64 code for data-processing, shift, multiply, divide and extend instructions. Guest
 * registers are worked on in the host registers that h() gives, with eax, ecx and edx as scratch,
 * and the guest flags are bytes in the core state. The arithmetic is emitted first and the flag
 * bytes are then stored from the host flags it left, so nothing that changes those may come
 * between. data() has shifted_operand() prepare a shifted rm and tells condition(), through
 * host_flags_, when a branch can use the host flags directly.
 */
#include "cpu/translation.hpp"

namespace velmor::cpu::translation {

namespace {

bool is_logical(unsigned alu) {
  // And, Bic, Orr, Orn, Eor, (Add, Adc, Sub, Sbc, Rsb), Mov, Mvn, Tst, Teq, (Cmp, Cmn)
  return alu <= 4 || (alu >= 10 && alu <= 13);
}

}  // namespace

void BlockTranslation::flags_nz() {
  x_.set(kSign, flag(l_.n));
  x_.set(kEqual, flag(l_.z));
}

void BlockTranslation::flags_add() {
  flags_nz();
  x_.set(kBelow, flag(l_.c));
  x_.set(kOverflow, flag(l_.v));
}

// x86 sets its carry on a borrow where Arm clears C, so C is the inverse of the host carry: 5 - 3
// gives C = 1, 3 - 5 gives C = 0.
void BlockTranslation::flags_subtract() {
  flags_nz();
  x_.set(kAboveOrEqual, flag(l_.c));
  x_.set(kOverflow, flag(l_.v));
}

// Leaves the shifted rm in ecx. With carry_out, the last bit shifted out, which the host carry
// holds, becomes C. RRX must come with a nonzero amount, or rm would pass through unshifted.
void BlockTranslation::shifted_operand(const Instruction& in, bool carry_out) {
  x_.mov(rcx, h(in.rm));
  const std::uint8_t n = in.shift_amount;
  if (n == 0) return;  // LSL #0: no carry out, C kept
  switch (in.shift) {
    case Shift::Lsl:
      x_.shift(Rotate::Shl, rcx, n);
      break;
    case Shift::Lsr:
    case Shift::Asr:
      // The host takes a shift count modulo 32, so a shift by 32 would do nothing. Bit 31 is the
      // last bit out for LSR and ASR alike, and C is stored before the next operation changes the
      // host carry.
      if (n == 32) {
        x_.bit_test(rcx, 31);
        if (carry_out) x_.set(kBelow, flag(l_.c));
        if (in.shift == Shift::Lsr) {
          x_.alu(Alu::Xor, rcx, rcx);
        } else {
          x_.shift(Rotate::Sar, rcx, 31);
        }
        return;
      }
      x_.shift(in.shift == Shift::Lsr ? Rotate::Shr : Rotate::Sar, rcx, n);
      break;
    case Shift::Ror:
      x_.shift(Rotate::Ror, rcx, n);
      break;
    case Shift::Rrx:
      carry_in();
      x_.shift(Rotate::Rcr, rcx, 1);
      break;
  }
  if (carry_out) x_.set(kBelow, flag(l_.c));
}

void BlockTranslation::data(const Instruction& in) {
  // The immediate and register operations must be declared in the same order, since one index,
  // counted from the first of either range, selects the operation below.
  const bool immediate = in.op <= Op::CmnImm;
  const unsigned alu =
      static_cast<unsigned>(in.op) - static_cast<unsigned>(immediate ? Op::AndImm : Op::AndReg);
  const bool s = in.sets_flags();
  // The second operand: the immediate, rm's own host register, or rm shifted in ecx.
  Reg b = rcx;
  if (!immediate) {
    if (in.shift_amount == 0) {
      b = h(in.rm);
    } else {
      // Arithmetic must not store the shifter's carry: ADC and SBC read the old C after this.
      shifted_operand(in, s && is_logical(alu));
    }
  }
  const auto operate = [&](Alu op, Reg on) {
    if (immediate) {
      x_.alu(op, on, in.imm);
    } else {
      x_.alu(op, on, b);
    }
  };
  const auto operate_inverted = [&](Alu op, Reg on) {
    if (immediate) {
      x_.alu(op, on, ~in.imm);
      return;
    }
    if (b != rcx) x_.mov(rcx, b);
    x_.not_(rcx);
    x_.alu(op, on, rcx);
  };
  // Where the result is made: in rd's own host register when the operation can work there
  // (rd is rn, or a move), else in eax.
  const bool in_place = alu == 10 || alu == 11 ||
                        (in.rd == in.rn && alu <= 8 && (immediate || (alu != 1 && alu != 3)));
  // Working in eax keeps an operand from being overwritten too early: SUB r1, r0, r1 would lose rm
  // if rn were first copied into r1. It also keeps rn intact for TEQ and CMN.
  const Reg result = in_place ? h(in.rd) : rax;
  if (alu <= 9 || alu == 13 || alu == 15) {
    if (!in_place) x_.mov(rax, h(in.rn));
  }
  switch (alu) {
    case 0:  // And
      operate(Alu::And, result);
      break;
    case 1:  // Bic
      operate_inverted(Alu::And, result);
      break;
    case 2:  // Orr
      operate(Alu::Or, result);
      break;
    case 3:  // Orn
      operate_inverted(Alu::Or, result);
      break;
    case 4:   // Eor
    case 13:  // Teq
      operate(Alu::Xor, result);
      break;
    case 5:   // Add
    case 15:  // Cmn
      operate(Alu::Add, result);
      break;
    case 6:  // Adc
      carry_in();
      operate(Alu::Adc, result);
      break;
    case 7:  // Sub
      operate(Alu::Sub, result);
      break;
    case 8:  // Sbc
      // SBC subtracts one more when C is clear, SBB when the host carry is set, so the host carry
      // has to be the inverse of C here.
      borrow_in();
      operate(Alu::Sbb, result);
      break;
    case 9:  // Rsb
      if (immediate) {
        x_.mov(rdx, in.imm);
      } else {
        x_.mov(rdx, b);
      }
      x_.alu(Alu::Sub, rdx, rax);
      x_.mov(rax, rdx);
      break;
    case 10:  // Mov
    case 11:  // Mvn
      if (immediate) {
        x_.mov(result, alu == 11 ? ~in.imm : in.imm);
      } else {
        x_.mov(result, b);
        if (alu == 11) x_.not_(result);
      }
      if (s) x_.test(result, result);
      break;
    case 12:  // Tst: the flags of rn AND the operand
      if (immediate) {
        x_.test(h(in.rn), in.imm);
      } else {
        x_.test(h(in.rn), b);
      }
      break;
    default:  // Cmp: the flags of rn minus the operand
      operate(Alu::Cmp, h(in.rn));
      break;
  }
  if (s) {
    if (is_logical(alu)) {
      flags_nz();
      if (immediate && in.has(inst_flag::kCarryKnown)) {
        x_.store8(flag(l_.c), in.has(inst_flag::kCarrySet) ? 1 : 0);
      }
    } else if (alu == 5 || alu == 6 || alu == 15) {
      flags_add();
    } else {
      flags_subtract();
      // condition() may now map a condition straight to a host one, as long as the host flags
      // survive. The MOV into rd below leaves them alone.
      host_flags_ = HostFlags::Subtraction;
    }
  }
  if ((alu < 12 || alu > 15) && result != h(in.rd)) x_.mov(h(in.rd), result);
}

// The amount is rm's low byte, 0 to 255, but the host counts modulo 32, so larger amounts are
// handled apart. LSL by 33 goes to `far`, gives 0 and clears C. Amount 0 skips the carry stores,
// so C is kept.
void BlockTranslation::shift_by_register(const Instruction& in) {
  const bool s = in.sets_flags();
  const auto carry_from = [&](Cond cond) {
    if (s) x_.set(cond, flag(l_.c));
  };
  x_.mov(rcx, h(in.rm));
  x_.alu(Alu::And, rcx, 0xFFu);
  x_.mov(rax, h(in.rn));
  const Label by_zero = x_.jump_if_zero(rcx);
  std::vector<Label> done;
  if (in.op == Op::RorReg) {
    x_.alu(Alu::And, rcx, 31u);
    const Label whole_turns = x_.jump_if(kEqual);
    x_.shift_by_cl(Rotate::Ror, rax);
    carry_from(kBelow);  // bit 31 of the result
    done.push_back(x_.jump());
    x_.bind(whole_turns);  // the value, C = its bit 31
    x_.bit_test(rax, 31);
    carry_from(kBelow);
  } else {
    x_.alu(Alu::Cmp, rcx, 32u);
    const Label far = x_.jump_if(kAboveOrEqual);
    x_.shift_by_cl(in.op == Op::LslReg   ? Rotate::Shl
                   : in.op == Op::LsrReg ? Rotate::Shr
                                         : Rotate::Sar,
                   rax);
    carry_from(kBelow);  // the last bit shifted out
    done.push_back(x_.jump());
    x_.bind(far);
    if (in.op == Op::AsrReg) {  // every bit the sign, C too
      x_.bit_test(rax, 31);
      carry_from(kBelow);
      x_.shift(Rotate::Sar, rax, 31);
    } else {
      // By exactly 32 C is the last bit out (bit 0 for LSL, bit 31 for LSR), beyond it 0.
      x_.bit_test(rax, in.op == Op::LslReg ? 0 : 31);
      x_.set(kBelow, rdx);
      x_.zero_extend(rdx, rdx, 1);
      x_.alu(Alu::Cmp, rcx, 32u);
      x_.set(kEqual, rcx);
      x_.zero_extend(rcx, rcx, 1);
      x_.alu(Alu::And, rdx, rcx);
      if (s) x_.store8(flag(l_.c), rdx);
      x_.alu(Alu::Xor, rax, rax);
    }
  }
  for (const Label& label : done) x_.bind(label);
  x_.bind(by_zero);
  if (s) {
    x_.test(rax, rax);
    flags_nz();
  }
  x_.mov(h(in.rd), rax);
}

void BlockTranslation::multiply(const Instruction& in) {
  x_.mov(rax, h(in.rn));
  x_.imul(rax, h(in.rm));
  if (in.op == Op::Mla) {
    x_.alu(Alu::Add, rax, h(in.ra));
  } else if (in.op == Op::Mls) {
    x_.mov(rdx, h(in.ra));
    x_.alu(Alu::Sub, rdx, rax);
    x_.mov(rax, rdx);
  } else if (in.sets_flags()) {
    x_.test(rax, rax);
    flags_nz();
  }
  x_.mov(h(in.rd), rax);
}

void BlockTranslation::multiply_long(const Instruction& in) {
  x_.mov(rax, h(in.rn));
  x_.mul_wide(h(in.rm), in.op == Op::Smull || in.op == Op::Smlal);
  if (in.op == Op::Umlal || in.op == Op::Smlal) {
    // The carry out of the low words must reach the ADC untouched: adding 1 to a low word of
    // 0xFFFFFFFF raises the high word by 1.
    x_.alu(Alu::Add, rax, h(in.rd));
    x_.alu(Alu::Adc, rdx, h(in.ra));
  }
  x_.mov(h(in.rd), rax);
  x_.mov(h(in.ra), rdx);
}

void BlockTranslation::divide(const Instruction& in) {
  x_.mov(rcx, h(in.rm));
  x_.test(rcx, rcx);
  // The host would trap on a zero divisor, so the code exits before rd is written.
  exit_if(kEqual);
  x_.mov(rax, h(in.rn));
  if (in.op == Op::Sdiv) {
    // By -1 the result is the negation (INT_MIN stays INT_MIN), which idiv would trap on.
    x_.alu(Alu::Cmp, rcx, 0xFFFFFFFFu);
    const Label divide = x_.jump_if(kNotEqual);
    x_.neg(rax);
    const Label done = x_.jump();
    x_.bind(divide);
    // The host divides the 64-bit edx:eax, so edx must hold copies of eax's sign here and zero for
    // UDIV.
    x_.sign_extend_eax();
    x_.divide(rcx, true);
    x_.bind(done);
  } else {
    x_.alu(Alu::Xor, rdx, rdx);
    x_.divide(rcx, false);
  }
  x_.mov(h(in.rd), rax);
}

void BlockTranslation::extend(const Instruction& in) {
  x_.mov(rax, h(in.rm));
  // Brings the wanted part to the bottom: UXTB of 0x12345678 rotated by 8 sees 0x78123456 and
  // gives 0x56.
  if (in.shift_amount) x_.shift(Rotate::Ror, rax, in.shift_amount);
  const unsigned width = in.op == Op::Uxtb || in.op == Op::Sxtb ? 1 : 2;
  if (in.op == Op::Sxtb || in.op == Op::Sxth) {
    x_.sign_extend(rax, rax, width);
  } else {
    x_.zero_extend(rax, rax, width);
  }
  x_.mov(h(in.rd), rax);
}

}  // namespace velmor::cpu::translation
