// Reporting: the line for a value of Data offered to the UART byte by byte, and the UART
// interrupt handler's effect on the two flags.
#include <gtest/gtest.h>

#include "harness/call.hpp"
#include "harness/register_file.hpp"
#include "system/bus_log.hpp"
#include "system/firmware_images.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::systest {
namespace {

// The bytes written to COMTX, in order.
std::string bytes_offered(const std::vector<BusAccess>& trace) {
  const std::uint32_t comtx = register_address("UART", "COMTX");
  std::string out;
  for (const auto& a : trace) {
    if (a.write && a.address == comtx) out.push_back(static_cast<char>(a.value));
  }
  return out;
}

struct LineCase {
  std::int32_t data;
  const char* line;
};

constexpr LineCase kLines[] = {
    {0, "ADC1 Data: 0 \r\n"},
    {10, "ADC1 Data: A \r\n"},
    {0x100, "ADC1 Data: 100 \r\n"},
    {0x3FFFF, "ADC1 Data: 3FFFF \r\n"},
    {-1, "ADC1 Data: FFFFFFFF \r\n"},  // %X takes the value as unsigned
    {INT32_MIN, "ADC1 Data: 80000000 \r\n"},
};

TEST(Report, OffersExactlyTheLineForDataByteByByteAndNotItsNul) {
  for (const auto& c : kLines) {
    SCOPED_TRACE(c.line);
    const std::string line = c.line;
    FirmwareOnBoard fw;
    ASSERT_TRUE(fw.run_to("SendResultToUART"));
    write_global(fw.machine(), "Data", 4, static_cast<std::uint32_t>(c.data));
    fw.take_trace();
    ASSERT_TRUE(fw.run_to("CSmode_3Wire"));

    EXPECT_EQ(bytes_offered(fw.take_trace()), line);
    EXPECT_EQ(fw.global("nLen", 1), line.size());
    EXPECT_EQ(fw.global("i", 1), line.size());
    fw.run_for(milliseconds(2));  // the last byte leaves the shift register
    EXPECT_EQ(fw.board().terminal().received().substr(0, line.size()), line);
  }
}

TEST(Report, EachByteWaitsForTheTransmitEmptyReportAfterIt) {
  FirmwareOnBoard fw;
  ASSERT_TRUE(fw.run_to("SendResultToUART"));
  fw.take_trace();
  ASSERT_TRUE(fw.run_to("CSmode_3Wire"));
  // Between two bytes offered, the handler has read COMIIR and found the transmit report.
  const std::uint32_t comtx = register_address("UART", "COMTX");
  const std::uint32_t comiir = register_address("UART", "COMIIR");
  bool report_since_offer = true;
  int offered = 0;
  for (const auto& a : fw.take_trace()) {
    if (a.write && a.address == comtx) {
      EXPECT_TRUE(report_since_offer) << "byte " << offered << " offered before a report";
      report_since_offer = false;
      ++offered;
    } else if (!a.write && a.address == comiir && (a.value & 0x07) == 0x02) {
      report_since_offer = true;
    }
  }
  EXPECT_EQ(offered, static_cast<int>(fw.global("nLen", 1)));
}

// The handler and SendString on a plain register file, where no interrupt is ever raised.
class UartRegisters : public testing::Test {
 protected:
  void SetUp() override {
    machine().load_elf(full_image());
    machine().reset();
    machine().set_trace_enabled(true);
  }
  Machine& machine() { return rf.machine(); }

  RegisterFileBoard rf;
};

struct HandlerCase {
  std::uint8_t comiir;
  std::uint8_t tx_buffer_empty;  // after, from 0
  std::uint8_t wait_for_uart;    // after, from 1
  std::vector<std::string> reads;
};

// By the status field, bits 2:1. Only the transmit report sets the flag; each other report
// reads the register that ends its request. Bit 0 set means no interrupt is pending.
const HandlerCase kHandlerCases[] = {
    {0x02, 1, 1, {"UART.COMIIR"}},                 // transmit buffer empty
    {0x03, 1, 1, {"UART.COMIIR"}},                 //   the same with bit 0 set
    {0x04, 0, 0, {"UART.COMIIR", "UART.COMRX"}},   // receive buffer full
    {0x06, 0, 0, {"UART.COMIIR", "UART.COMLSR"}},  // receive line status
    {0x00, 0, 1, {"UART.COMIIR", "UART.COMMSR"}},  // modem status
    {0x01, 0, 1, {"UART.COMIIR"}},                 // nothing pending
};

TEST_F(UartRegisters, HandlerActsOnTheStatusFieldOfCOMIIR) {
  for (const auto& c : kHandlerCases) {
    SCOPED_TRACE(testing::Message() << "COMIIR 0x" << std::hex << +c.comiir);
    rf.preset("UART", "COMIIR", c.comiir);
    write_global(machine(), "ucTxBufferEmpty", 1, 0);
    write_global(machine(), "ucWaitForUart", 1, 1);
    const auto call = call_function(machine(), "UART_Int_Handler");
    EXPECT_EQ(read_global(machine(), "ucTxBufferEmpty", 1), c.tx_buffer_empty);
    EXPECT_EQ(read_global(machine(), "ucWaitForUart", 1), c.wait_for_uart);
    std::vector<std::string> reads;
    for (const auto& a : call.trace) {
      EXPECT_FALSE(a.write) << describe(a);
      reads.push_back(register_name(a.address, a.write));
    }
    EXPECT_EQ(reads, c.reads);
  }
}

TEST_F(UartRegisters, AFlagLeftAtOneDoesNotReleaseTheFirstByte) {
  write_global(machine(), "Data", 4, 0);
  write_global(machine(), "ucTxBufferEmpty", 1, 1);
  machine().clear_trace();
  EXPECT_THROW(call_function(machine(), "SendResultToUART", {}, 100'000), std::runtime_error);
  EXPECT_EQ(bytes_offered(machine().trace()), "A");
}

}  // namespace
}  // namespace velmor::systest
