/*
 * Supplies the two XML documents that tell GDB what registers and memory the target has. The
 * register description is one fixed text, handed out as a view of static storage, while the memory
 * map is built anew as a string on each call from the entries passed in.
 */
#include "gdb/target_description.hpp"

#include <fmt/format.h>

namespace velmor::gdb {

std::string_view target_xml() {
  // A reg without a regnum takes the number after the one before it: r1 to pc become 1 to 15, and
  // psp to control become 27 to 31. The order of the lines is therefore part of the protocol, and
  // the two later regnum values must equal kXpsrRegnum and kFirstSystemRegnum.
  static constexpr std::string_view kXml = R"(<?xml version="1.0"?>
<!DOCTYPE target SYSTEM "gdb-target.dtd">
<target version="1.0">
  <architecture>arm</architecture>
  <feature name="org.gnu.gdb.arm.m-profile">
    <reg name="r0" bitsize="32" regnum="0"/>
    <reg name="r1" bitsize="32"/>
    <reg name="r2" bitsize="32"/>
    <reg name="r3" bitsize="32"/>
    <reg name="r4" bitsize="32"/>
    <reg name="r5" bitsize="32"/>
    <reg name="r6" bitsize="32"/>
    <reg name="r7" bitsize="32"/>
    <reg name="r8" bitsize="32"/>
    <reg name="r9" bitsize="32"/>
    <reg name="r10" bitsize="32"/>
    <reg name="r11" bitsize="32"/>
    <reg name="r12" bitsize="32"/>
    <reg name="sp" bitsize="32" type="data_ptr"/>
    <reg name="lr" bitsize="32"/>
    <reg name="pc" bitsize="32" type="code_ptr"/>
    <reg name="xpsr" bitsize="32" regnum="25"/>
  </feature>
  <feature name="org.gnu.gdb.arm.m-system">
    <reg name="msp" bitsize="32" regnum="26" group="system"/>
    <reg name="psp" bitsize="32" group="system"/>
    <reg name="primask" bitsize="32" group="system"/>
    <reg name="basepri" bitsize="32" group="system"/>
    <reg name="faultmask" bitsize="32" group="system"/>
    <reg name="control" bitsize="32" group="system"/>
  </feature>
</target>
)";
  return kXml;
}

std::string memory_map_xml(const std::vector<MemoryMapEntry>& map) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE memory-map PUBLIC \"+//IDN gnu.org//DTD GDB Memory Map V1.0//EN\" "
      "\"http://sourceware.org/gdb/gdb-memory-map.dtd\">\n"
      "<memory-map>\n";
  for (const MemoryMapEntry& m : map) {
    // Flash needs a block size because GDB erases in whole blocks when it loads a program. Every
    // other kind is listed as ram.
    if (m.kind == MemoryMapEntry::Kind::Flash) {
      xml += fmt::format(
          "  <memory type=\"flash\" start=\"{:#x}\" length=\"{:#x}\">\n"
          "    <property name=\"blocksize\">{:#x}</property>\n"
          "  </memory>\n",
          m.start, m.length, m.block_size);
    } else {
      xml += fmt::format("  <memory type=\"ram\" start=\"{:#x}\" length=\"{:#x}\"/>\n", m.start,
                         m.length);
    }
  }
  return xml + "</memory-map>\n";
}

}  // namespace velmor::gdb
