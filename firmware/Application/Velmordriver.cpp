// Board bring-up: the pins, SPI0 and the UART as the conversion read and the report need them.
#include "Velmordriver.h"

#include "DioLib.h"
#include "SpiLib.h"
#include "UrtLib.h"
#include "Velmor.h"

// DioCfgPin takes the unshifted two-bit function code of the pin.
namespace {
constexpr int kFunctionGpio = 0;  // GP1CON_CON0_GPIOIRQ3, GP1CON_CON2_GPIO, GP1CON_CON3_GPIO
constexpr int kFunctionSpi0 = 2;  // GP1CON_CON4_SPI0MISO ... GP1CON_CON7_SPI0CS
constexpr int kSpi0ClockDivider = 7;
constexpr int kBaud = 9600;
}  // namespace

void KorlithINIT(void) {
  DioCfgPin(pQEL_GP1, 0, kFunctionGpio);
  DioCfgPin(pQEL_GP1, 2, kFunctionGpio);
  DioCfgPin(pQEL_GP1, 3, kFunctionGpio);
  DioOenPin(pQEL_GP0, 0, 0);                    // P0.0 output driver off
  DioOenPin(pQEL_GP1, 2, 1);                    // P1.2 output
  DioOenPin(pQEL_GP1, 3, 1);                    // P1.3 output
  DioSet(pQEL_GP1, GP1SET_SET2 | GP1SET_SET3);  // both high in one write
  SPI0INIT();
}

void SPI0INIT(void) {
  DioCfgPin(pQEL_GP1, 4, kFunctionSpi0);  // MISO
  DioCfgPin(pQEL_GP1, 5, kFunctionSpi0);  // SCLK
  DioCfgPin(pQEL_GP1, 6, kFunctionSpi0);  // MOSI
  DioCfgPin(pQEL_GP1, 7, kFunctionSpi0);  // CS
  // The divider goes in before the control word that enables SPI0.
  SpiBaud(pQEL_SPI0, kSpi0ClockDivider, SPIDIV_BCRST_DIS);
  SpiCfg(pQEL_SPI0, SPICON_MOD_TX1RX1, SPICON_MASEN_EN,
         SPICON_CON_EN | SPICON_TIM_TXWR | SPICON_CPHA_SAMPLETRAILING | SPICON_ENABLE_EN);
}

void UARTINIT(void) {
  // Only bits are set: P0.1 and P0.2 become UART pins whatever they were, the rest stays.
  pQEL_GP0->GPCON = pQEL_GP0->GPCON | GP0CON_CON1_UARTRXD | GP0CON_CON2_UARTTXD;
  UrtCfg(pQEL_UART, kBaud, COMLCR_WLS_8BITS, COMLCR_STOP_DIS | COMLCR_PEN_DIS);
  UrtMod(pQEL_UART, COMMCR_DTR_EN, 0);  // iWr 0: COMMCR is left as it is
  UrtIntCfg(pQEL_UART, COMIEN_ERBFI_EN | COMIEN_ETBEI_EN | COMIEN_ELSI_EN | COMIEN_EDSSI_EN |
                           COMIEN_EDMAT_EN | COMIEN_EDMAR_EN);
}
