// Korlith converter front end: one conversion read in 3-wire CS mode over SPI0.
#include "Korlith.h"

#include "DioLib.h"
#include "SpiLib.h"
#include "Velmor.h"

void ConversionDelay(void) {
  // One pass: the delay is the time of the call. The counter is volatile so that the
  // compiler keeps the pass.
  volatile unsigned char i = 0;
  while (i < 1) {
    i = i + 1;
  }
}

unsigned int CSmode_3Wire(void) {
  unsigned int ADCTemp[3];

  DioSet(pQEL_GP1, GP1SET_SET2);  // P1.2 high
  DioClr(pQEL_GP1, GP1CLR_CLR3);  // P1.3 low ...
  DioSet(pQEL_GP1, GP1SET_SET3);  // ... and high: this rising edge starts the conversion
  ConversionDelay();
  DioClr(pQEL_GP1, GP1CLR_CLR3);  // P1.3 stays low while the result is clocked out

  for (unsigned char i = 0; i < 3; i++) {
    SpiFifoFlush(pQEL_SPI0, SPICON_TFLUSH_DIS, SPICON_RFLUSH_EN);
    SpiTx(pQEL_SPI0, 0x00);  // the dummy byte clocks one byte in
    while ((SpiSta(pQEL_SPI0) & SPISTA_TX) != 0) {
    }
    // RXFSTA counts the bytes in the receive FIFO; testing its low bit alone means "one
    // byte" only because the flush above emptied the FIFO, so the count can only go 0 -> 1.
    while ((SpiSta(pQEL_SPI0) & SPISTA_RXFSTA_ONEBYTE) != SPISTA_RXFSTA_ONEBYTE) {
    }
    ADCTemp[i] = SpiRx(pQEL_SPI0);
  }

  // The code is bits 23 to 6 of the 24 bits received.
  int ReadData = ADCTemp[0];
  ReadData = (ReadData << 8) + ADCTemp[1];
  ReadData = (ReadData << 8) + (ADCTemp[2] & 0xC0);
  ReadData = (ReadData >> 6) & 0x3FFFF;

  DioSet(pQEL_GP1, GP1SET_SET3);  // P1.3 high until the next read
  return ReadData;
}
