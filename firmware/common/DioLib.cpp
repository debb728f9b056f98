// Digital I/O. Each function is a fixed, short sequence of register accesses of the register's
// own width; read-modify-writes are a separate read and write and are not atomic.
#include "DioLib.h"

#include <cstdint>

namespace {

// A left shift defined for every count: a negative count or one of 32 or more gives 0, so a pin
// number outside 0 to 7 makes no undefined shift.
constexpr uint32_t ShiftLeft(uint32_t value, uint32_t count) {
  return count < 32u ? value << count : 0u;
}

// Clears the field at `shift` of a register read as `read` and adds `value` shifted into place.
// The mask is the register's full value minus the field's bits, and the new value is added, not
// OR-ed: a value too wide for the field carries into the fields above it. The caller stores the
// low bits that its register holds. A pin outside the register writes the value read back.
constexpr uint16_t UpdateField(uint32_t read, uint32_t full, uint32_t field_ones, uint32_t shift,
                               int value) {
  const uint32_t mask = full - ShiftLeft(field_ones, shift);
  return static_cast<uint16_t>((read & mask) + ShiftLeft(static_cast<uint32_t>(value), shift));
}

constexpr uint32_t kGpconFull = 0xFFFF;  // the 16 bits of GPCON
constexpr uint32_t kByteFull = 0xFF;     // the 8 bits of GPOEN, GPPUL and GPOCE
constexpr uint32_t kGpconField = 0x3;    // each pin's function field is 2 bits wide
constexpr uint32_t kBitField = 0x1;

}  // namespace

int DioCfg(QEL_GPIO_TypeDef* pPort, int iMpx) {
  pPort->GPCON = static_cast<uint16_t>(iMpx);
  return 1;
}

int DioDrv(QEL_GPIO_TypeDef* pPort, int iOen, int iPul, int iOce) {
  pPort->GPOEN = static_cast<uint8_t>(iOen);
  pPort->GPPUL = static_cast<uint8_t>(iPul);
  pPort->GPOCE = static_cast<uint8_t>(iOce);
  return 1;
}

int DioOen(QEL_GPIO_TypeDef* pPort, int iOen) {
  pPort->GPOEN = static_cast<uint8_t>(iOen);
  return 1;
}

int DioPul(QEL_GPIO_TypeDef* pPort, int iPul) {
  pPort->GPPUL = static_cast<uint8_t>(iPul);
  return 1;
}

int DioOce(QEL_GPIO_TypeDef* pPort, int iOce) {
  pPort->GPOCE = static_cast<uint8_t>(iOce);
  return 1;
}

int DioTriState(QEL_GPIO_TypeDef* pPort) {
  pPort->GPOCE = 0xFF;
  pPort->GPOEN = 0xFF;
  pPort->GPOUT = 0xFF;
  return 1;
}

int DioCfgPin(QEL_GPIO_TypeDef* pPort, int iPin, int iMode) {
  const uint32_t shift = 2u * static_cast<uint32_t>(iPin);
  const uint16_t value = UpdateField(pPort->GPCON, kGpconFull, kGpconField, shift, iMode);
  pPort->GPCON = value;
  return 1;
}

int DioOenPin(QEL_GPIO_TypeDef* pPort, int iPin, int iOen) {
  const uint16_t value =
      UpdateField(pPort->GPOEN, kByteFull, kBitField, static_cast<uint32_t>(iPin), iOen);
  pPort->GPOEN = static_cast<uint8_t>(value);
  return 1;
}

int DioPulPin(QEL_GPIO_TypeDef* pPort, int iPin, int iPul) {
  const uint16_t value =
      UpdateField(pPort->GPPUL, kByteFull, kBitField, static_cast<uint32_t>(iPin), iPul);
  pPort->GPPUL = static_cast<uint8_t>(value);
  return 1;
}

int DioOcePin(QEL_GPIO_TypeDef* pPort, int iPin, int iOce) {
  const uint16_t value =
      UpdateField(pPort->GPOCE, kByteFull, kBitField, static_cast<uint32_t>(iPin), iOce);
  pPort->GPOCE = static_cast<uint8_t>(value);
  return 1;
}

int DioTriStatePin(QEL_GPIO_TypeDef* pPort, int iPin) {
  const uint16_t pin_bit = static_cast<uint16_t>(ShiftLeft(1u, static_cast<uint32_t>(iPin)));
  pPort->GPOCE = static_cast<uint8_t>(pPort->GPOCE | pin_bit);
  pPort->GPOEN = static_cast<uint8_t>(pPort->GPOEN | pin_bit);
  pPort->GPOUT = static_cast<uint8_t>(pPort->GPOUT | pin_bit);
  return 1;
}

int DioRd(QEL_GPIO_TypeDef* pPort) {
  return pPort->GPIN;
}

int DioWr(QEL_GPIO_TypeDef* pPort, int iVal) {
  pPort->GPOUT = static_cast<uint8_t>(iVal);
  return pPort->GPOUT;
}

int DioSet(QEL_GPIO_TypeDef* pPort, int iVal) {
  pPort->GPSET = static_cast<uint8_t>(iVal);
  return pPort->GPSET;
}

int DioClr(QEL_GPIO_TypeDef* pPort, int iVal) {
  pPort->GPCLR = static_cast<uint8_t>(iVal);
  return pPort->GPCLR;
}

int DioTgl(QEL_GPIO_TypeDef* pPort, int iVal) {
  pPort->GPTGL = static_cast<uint8_t>(iVal);
  return pPort->GPTGL;
}
