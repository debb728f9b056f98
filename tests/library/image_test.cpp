// Every library function is in the test image, so that each can be called by name.
#include <gtest/gtest.h>

#include <string>

#include "core/machine.hpp"

namespace velmor {
namespace {

TEST(LibraryImage, HoldsEveryLibraryFunction) {
  const char* const kFunctions[] = {
      // DioLib
      "DioCfg", "DioDrv", "DioOen", "DioPul", "DioOce", "DioTriState", "DioCfgPin", "DioOenPin",
      "DioPulPin", "DioOcePin", "DioTriStatePin", "DioRd", "DioWr", "DioSet", "DioClr", "DioTgl",
      // SpiLib
      "SpiCfg", "SpiBaud", "SpiRx", "SpiTx", "SpiSta", "SpiFifoFlush", "SpiTxFifoFlush",
      "SpiRxFifoFlush", "SpiDma", "SpiCountRd",
      // UrtLib
      "UrtCfg", "UrtBrk", "UrtLinSta", "UrtTx", "UrtRx", "UrtMod", "UrtModSta", "UrtDma",
      "UrtIntCfg", "UrtIntSta",
      // ClkLib
      "ClkCfg", "ClkSel", "ClkDis", "XOSCCfg",
      // WdtLib
      "WdtCfg", "WdtGo", "WdtLd", "WdtVal", "WdtSta", "WdtClrInt"};
  Machine m;
  m.load_elf(VELMOR_FIRMWARE_DIR "/Korlithtest_full.elf");
  for (const char* name : kFunctions) {
    const auto symbol = m.symbols().find(name);
    ASSERT_TRUE(symbol.has_value()) << name << " is missing from Korlithtest_full.elf";
    EXPECT_TRUE(symbol->function) << name;
    EXPECT_GT(symbol->size, 0u) << name;
  }
}

}  // namespace
}  // namespace velmor
