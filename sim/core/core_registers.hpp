// Unicorn's ids of the core registers, in the order the rest of the machine numbers them:
// 0-12, 13 SP, 14 LR, 15 PC, 16 xPSR (the order of an instruction's register fields too).
#pragma once
#include <unicorn/unicorn.h>

#include <iterator>

namespace velmor {

inline constexpr int kCoreRegisterIds[] = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_XPSR};
inline constexpr int kCoreRegisterCount = 17;
static_assert(std::size(kCoreRegisterIds) == kCoreRegisterCount);

}  // namespace velmor
