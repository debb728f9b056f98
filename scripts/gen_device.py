#!/usr/bin/python3
"""Writes the Velmor device header and the emulator's register map from the device description.

    scripts/gen_device.py                    regenerate firmware/device/Velmor.h,
                                             sim/regmap/register_map.cpp and
                                             sim/regmap/registers.hpp in place
    scripts/gen_device.py --check            exit 1 when a committed file differs from what
                                             would be generated
    --svd FILE                               another device description
    --out-dir DIR                            write (or check) the files flat in DIR instead

The input is CMSIS-SVD (firmware/device/Velmor.svd). Naming rules that SVD cannot carry are in
the file's header comment and its <vendorExtensions>; the C names are built here:

    REG_FIELD_MSK, REG_FIELD      the field's mask, in place
    REG_FIELD_POS                 the field's lowest bit
    REG_FIELD_VALUE               an enumerated value, shifted into place
    REG_RVAL                      the reset value of one instance's register
    REG_FIELD_BBA                 bit-band alias word of a one-bit field of one instance

REG is the register's generic name (GPOEN) and, for blocks with several instances, also the
instance's name (GP1OEN). The emulator's header (registers.hpp) has the same constants in
namespace velmor::reg, with REG_OFFSET for each register, NAME_BASE for each block and the
interrupt numbers, but no register block types, handles or macros. Python 3 standard library only.
"""

from __future__ import annotations

import argparse
import dataclasses
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SVD = ROOT / "firmware/device/Velmor.svd"
HEADER_PATH = ROOT / "firmware/device/Velmor.h"
REGMAP_PATH = ROOT / "sim/regmap/register_map.cpp"
REGISTERS_PATH = ROOT / "sim/regmap/registers.hpp"
NAMING_NS = "urn:qel:svd-naming"
MARKER = "generated from Velmor.svd by scripts/gen_device.py; do not edit"

PERIPHERAL_BASE = 0x40000000
PERIPHERAL_END = 0x40100000
BITBAND_ALIAS_BASE = 0x42000000

# The ARMv7-M system exceptions, as CMSIS numbers them (exception number - 16).
CORE_EXCEPTIONS = [
    ("Reset", -15, "Reset"),
    ("NonMaskableInt", -14, "Non-maskable interrupt"),
    ("HardFault", -13, "Hard fault"),
    ("MemoryManagement", -12, "Memory management fault"),
    ("BusFault", -11, "Bus fault"),
    ("UsageFault", -10, "Usage fault"),
    ("SVCall", -5, "Supervisor call"),
    ("DebugMonitor", -4, "Debug monitor"),
    ("PendSV", -2, "Pendable service request"),
    ("SysTick", -1, "System tick timer"),
]


class SvdError(Exception):
    """A fault in the device description; the message is one line."""


# ----------------------------------------------------------------------------- model


@dataclasses.dataclass
class Field:
    name: str
    description: str
    lsb: int
    width: int
    values: list[tuple[str, int]]

    @property
    def mask(self) -> int:
        return ((1 << self.width) - 1) << self.lsb


@dataclasses.dataclass
class Register:
    name: str
    description: str
    offset: int
    bits: int
    reset: int
    access: str
    alternate: str | None
    fields: list[Field]

    @property
    def width(self) -> int:
        return self.bits // 8


@dataclasses.dataclass
class Peripheral:
    name: str
    description: str
    group: str
    base: int
    size: int
    registers: list[Register]


@dataclasses.dataclass
class Device:
    name: str
    prefix: str
    prio_bits: int
    num_interrupts: int
    peripherals: list[Peripheral]
    interrupts: list[tuple[str, int, str]]
    # (group, register) -> "all" or "values": which constants have per-instance names only
    instance_only: dict[tuple[str, str], str]


# ----------------------------------------------------------------------------- parsing


def parse_int(text: str, where: str) -> int:
    t = text.strip().lower()
    try:
        if t.startswith("0x"):
            return int(t[2:], 16)
        if t.startswith("#"):
            return int(t[1:], 2)
        return int(t, 10)
    except ValueError:
        raise SvdError(f"{where}: '{text.strip()}' is not a number") from None


def child_text(node: ET.Element, tag: str, where: str, default: str | None = None) -> str:
    found = node.find(tag)
    if found is None or found.text is None:
        if default is None:
            raise SvdError(f"{where}: <{tag}> is missing")
        return default
    return " ".join(found.text.split())


def dim_names(node: ET.Element, where: str) -> list[str] | None:
    """The index list of an SVD dim element (<dimIndex>0-7</dimIndex> or A,B,C), or None."""
    if node.find("dim") is None:
        return None
    count = parse_int(child_text(node, "dim", where), where)
    index = child_text(node, "dimIndex", where, default=f"0-{count - 1}")
    span = re.fullmatch(r"(\d+)-(\d+)", index)
    names = ([str(i) for i in range(int(span[1]), int(span[2]) + 1)] if span
             else [s.strip() for s in index.split(",")])
    if len(names) != count:
        raise SvdError(f"{where}: <dimIndex> '{index}' does not give {count} names")
    return names


def parse_fields(reg_node: ET.Element, where: str) -> list[Field]:
    fields = []
    container = reg_node.find("fields")
    for node in container.findall("field") if container is not None else []:
        name = child_text(node, "name", where)
        fwhere = f"{where} field {name}"
        desc = child_text(node, "description", fwhere, default="")
        lsb = parse_int(child_text(node, "bitOffset", fwhere), fwhere)
        width = parse_int(child_text(node, "bitWidth", fwhere), fwhere)
        values = []
        enums = node.find("enumeratedValues")
        for ev in enums.findall("enumeratedValue") if enums is not None else []:
            vname = child_text(ev, "name", fwhere)
            values.append((vname, parse_int(child_text(ev, "value", fwhere), f"{fwhere} value {vname}")))
        indices = dim_names(node, fwhere)
        if indices is None:
            fields.append(Field(name, desc, lsb, width, values))
            continue
        if "%s" not in name:
            raise SvdError(f"{fwhere}: a dim field needs %s in its name")
        step = parse_int(child_text(node, "dimIncrement", fwhere), fwhere)
        for k, index in enumerate(indices):
            fields.append(Field(name.replace("%s", index), desc.replace("%s", index),
                                lsb + k * step, width, values))
    return fields


def parse_register(node: ET.Element, defaults: dict, where: str) -> Register:
    name = child_text(node, "name", where)
    where = f"{where} register {name}"
    if node.get("derivedFrom"):
        raise SvdError(f"{where}: derivedFrom on a register is not supported; "
                       "derive the whole peripheral")

    def text(tag: str, default: str | None) -> str | None:
        return child_text(node, tag, where) if node.find(tag) is not None else default

    def number(tag: str, default: int | None = None) -> int:
        if node.find(tag) is None and default is not None:
            return default
        return parse_int(child_text(node, tag, where), where)

    return Register(
        name=name,
        description=text("description", ""),
        offset=number("addressOffset"),
        bits=number("size", defaults["size"]),
        reset=number("resetValue", defaults["resetValue"]),
        access=text("access", defaults["access"]),
        alternate=text("alternateRegister", None),
        fields=parse_fields(node, where),
    )


def properties(node: ET.Element, inherited: dict, where: str) -> dict:
    props = dict(inherited)
    for tag in ("size", "resetValue"):
        if node.find(tag) is not None:
            props[tag] = parse_int(child_text(node, tag, where), where)
    if node.find("access") is not None:
        props["access"] = child_text(node, "access", where)
    return props


def load_device(path: Path) -> Device:
    try:
        root = ET.parse(path).getroot()
    except FileNotFoundError:
        raise SvdError(f"{path}: no such file") from None
    except OSError as e:
        raise SvdError(f"{path}: cannot read: {e.strerror}") from None
    except ET.ParseError as e:
        raise SvdError(f"{path}: not well-formed XML ({e})") from None
    if root.tag != "device":
        raise SvdError(f"{path}: the root element is <{root.tag}>, not an SVD <device>")

    where = path.name
    defaults = properties(root, {"size": 32, "resetValue": 0, "access": "read-write"}, where)
    cpu = root.find("cpu")
    if cpu is None:
        raise SvdError(f"{where}: <cpu> is missing")
    periph_nodes = root.findall("peripherals/peripheral")
    by_name = {child_text(p, "name", where): p for p in periph_nodes}

    peripherals, interrupts = [], []
    for node in periph_nodes:
        name = child_text(node, "name", where)
        pwhere = f"{where} peripheral {name}"
        source = node
        if node.get("derivedFrom"):
            source = by_name.get(node.get("derivedFrom"))
            if source is None or source.get("derivedFrom"):
                raise SvdError(f"{pwhere}: derivedFrom '{node.get('derivedFrom')}' "
                               "names no underived peripheral")
            if node.find("registers") is not None:
                raise SvdError(f"{pwhere}: a derived peripheral takes its registers from its source")
        props = properties(source, defaults, pwhere)
        block = source.find("addressBlock")
        if block is None:
            raise SvdError(f"{pwhere}: <addressBlock> is missing")
        src_name = child_text(source, "name", where)
        regs = [parse_register(r, props, pwhere) for r in source.findall("registers/register")]
        peripherals.append(Peripheral(
            name=name,
            description=child_text(node, "description", pwhere,
                                   default=child_text(source, "description", pwhere, default="")),
            group=child_text(source, "groupName", pwhere, default=src_name),
            base=parse_int(child_text(node, "baseAddress", pwhere), pwhere),
            size=parse_int(child_text(block, "size", pwhere), pwhere),
            registers=regs))
        for irq in node.findall("interrupt"):
            iname = child_text(irq, "name", pwhere)
            interrupts.append((iname, parse_int(child_text(irq, "value", pwhere), pwhere),
                               child_text(irq, "description", pwhere, default="")))

    instance_only = {}
    for rule in root.findall(f"vendorExtensions/{{{NAMING_NS}}}naming/{{{NAMING_NS}}}instanceOnly"):
        what = "values" if rule.get("values") == "only" else "all"
        instance_only[(rule.get("group", ""), rule.get("register", ""))] = what

    device = Device(
        name=child_text(root, "name", where),
        prefix=child_text(root, "headerDefinitionsPrefix", where, default=""),
        prio_bits=parse_int(child_text(cpu, "nvicPrioBits", where), where),
        num_interrupts=parse_int(child_text(cpu, "deviceNumInterrupts", where), where),
        peripherals=peripherals,
        interrupts=sorted(interrupts, key=lambda i: i[1]),
        instance_only=instance_only)
    validate(device, where)
    return device


# ----------------------------------------------------------------------------- checks

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
VALUE_NAME = re.compile(r"[A-Za-z0-9_]+\Z")  # appended to REG_FIELD_, so 8BITS is fine


def validate(dev: Device, where: str) -> None:
    for p in dev.peripherals:
        pwhere = f"{where} peripheral {p.name}"
        if not (PERIPHERAL_BASE <= p.base and p.base + p.size <= PERIPHERAL_END):
            raise SvdError(f"{pwhere}: block 0x{p.base:08X}+0x{p.size:X} lies outside the "
                           "peripheral region")
        names = [r.name for r in p.registers]
        for r in p.registers:
            rwhere = f"{pwhere} register {r.name}"
            if not IDENT.match(r.name) or names.count(r.name) > 1:
                raise SvdError(f"{rwhere}: the name is not a unique C identifier")
            if r.bits not in (8, 16, 32):
                raise SvdError(f"{rwhere}: size {r.bits} is not 8, 16 or 32 bits")
            if r.offset % r.width or r.offset + r.width > p.size:
                raise SvdError(f"{rwhere}: offset 0x{r.offset:X} is misaligned or outside the block")
            if r.reset >> r.bits:
                raise SvdError(f"{rwhere}: reset value 0x{r.reset:X} is wider than the register")
            if r.access not in ("read-write", "read-only", "write-only"):
                raise SvdError(f"{rwhere}: access '{r.access}' is not supported")
            used = 0
            for f in r.fields:
                fwhere = f"{rwhere} field {f.name}"
                if not IDENT.match(f.name) or f.width < 1 or f.lsb + f.width > r.bits:
                    raise SvdError(f"{fwhere}: bits {f.lsb}+{f.width} do not fit the register")
                if used & f.mask:
                    raise SvdError(f"{fwhere}: overlaps another field")
                used |= f.mask
                for vname, value in f.values:
                    if not VALUE_NAME.match(vname) or value >> f.width:
                        raise SvdError(f"{fwhere} value {vname}: bad name, or {value} does not fit the field")
        for a in p.registers:
            for b in p.registers:
                if a is b or a.offset >= b.offset + b.width or b.offset >= a.offset + a.width:
                    continue
                if not (a.alternate == b.name or b.alternate == a.name) or a.width != b.width:
                    raise SvdError(f"{pwhere}: registers {a.name} and {b.name} overlap")
    for group, members in groups(dev).items():
        layout = [(r.name, r.offset, r.bits) for r in members[0].registers]
        for p in members[1:]:
            if [(r.name, r.offset, r.bits) for r in p.registers] != layout:
                raise SvdError(f"{where} peripheral {p.name}: register layout differs from "
                               f"{members[0].name} of group {group}")
    for (group, reg) in dev.instance_only:
        members = groups(dev).get(group)
        if not members or reg not in [r.name for r in members[0].registers]:
            raise SvdError(f"{where}: naming rule names no register {group}.{reg}")
    seen = {}
    for name, value, _ in dev.interrupts:
        if not 0 <= value < dev.num_interrupts or name in seen or value in seen.values():
            raise SvdError(f"{where}: interrupt {name} ({value}) is a duplicate or out of range")
        seen[name] = value


def groups(dev: Device) -> dict[str, list[Peripheral]]:
    out: dict[str, list[Peripheral]] = {}
    for p in dev.peripherals:
        out.setdefault(p.group, []).append(p)
    return out


# ----------------------------------------------------------------------------- naming


def instance_prefix(members: list[Peripheral]) -> str:
    """The part of the generic register names that instances replace: GP0, GP1, GP2 -> GP."""
    names = [p.name for p in members]
    common = names[0]
    for n in names[1:]:
        while not n.startswith(common):
            common = common[:-1]
    return common.rstrip("0123456789")


def instance_register_name(reg: str, periph: Peripheral, prefix: str) -> str:
    if not reg.startswith(prefix):
        raise SvdError(f"register {reg} of {periph.name} does not start with '{prefix}'")
    return periph.name + reg[len(prefix):]


def bitband_alias(address: int, bit: int) -> int:
    return BITBAND_ALIAS_BASE + (address - PERIPHERAL_BASE) * 32 + bit * 4


class Constants:
    """The header's constants in order; one name, one value."""

    def __init__(self) -> None:
        self.values: dict[str, int] = {}
        self.lines: list[str] = []

    def add(self, name: str, ctype: str, value: int, digits: int) -> None:
        if name in self.values:
            if self.values[name] != value:
                raise SvdError(f"constant {name} would get two values: "
                               f"0x{self.values[name]:X} and 0x{value:X}")
            return
        self.values[name] = value
        self.lines.append(f"inline constexpr std::{ctype} {name} = 0x{value:0{digits}X};")

    def add_position(self, name: str, value: int) -> None:
        if name in self.values:
            if self.values[name] != value:
                raise SvdError(f"constant {name} would get two values: {self.values[name]} and {value}")
            return
        self.values[name] = value
        self.lines.append(f"inline constexpr unsigned {name} = {value};")

    def comment(self, text: str) -> None:
        self.lines.append(f"// {text}")


def field_constants(out: Constants, reg_name: str, reg: Register, field: Field,
                    with_values: bool) -> None:
    ctype, digits = f"uint{reg.bits}_t", reg.bits // 4
    out.add(f"{reg_name}_{field.name}_MSK", ctype, field.mask, digits)
    out.add_position(f"{reg_name}_{field.name}_POS", field.lsb)
    out.add(f"{reg_name}_{field.name}", ctype, field.mask, digits)
    if with_values:
        for vname, value in field.values:
            out.add(f"{reg_name}_{field.name}_{vname}", ctype, value << field.lsb, digits)


def bits_text(f: Field) -> str:
    return f"bit {f.lsb}" if f.width == 1 else f"bits {f.lsb + f.width - 1}..{f.lsb}"


def register_constants(dev: Device, members: list[Peripheral], index: int,
                       bba: list[str]) -> list[str]:
    """Constants of register `index` of a block: generic names, then each instance's."""
    out = Constants()
    first = members[0].registers[index]
    group = members[0].group
    several = len(members) > 1
    rule = dev.instance_only.get((group, first.name))
    prefix = instance_prefix(members) if several else ""
    fields = "; ".join(f"{f.name} {bits_text(f)}" for f in first.fields)
    summary = f"{first.name}: {first.description}. {fields}"
    out.comment(summary if len(summary) <= 97 else f"{first.name}: {first.description}")
    if several and rule != "all":
        # Generic names stand for every instance; a field missing from some port still counts.
        what = "masks" if rule == "values" else "fields"
        out.comment(f"{first.name} {what} of every {group} instance")
        for p in members:
            reg = p.registers[index]
            for f in reg.fields:
                field_constants(out, first.name, reg, f, with_values=rule is None)
    for p in members:
        reg = p.registers[index]
        name = instance_register_name(reg.name, p, prefix) if several else reg.name
        if several:
            out.comment(f"{name}, {reg.name} of {p.name} at 0x{p.base + reg.offset:08X}")
        out.add(f"{name}_RVAL", f"uint{reg.bits}_t", reg.reset, reg.bits // 4)
        for f in reg.fields:
            field_constants(out, name, reg, f, with_values=True)
            if f.width == 1:
                alias = bitband_alias(p.base + reg.offset, f.lsb)
                bba.append(f"#define {name}_{f.name}_BBA (*(volatile unsigned int *) 0x{alias:08X}u)")
    return out.lines


# ----------------------------------------------------------------------------- header


def struct_members(members: list[Peripheral]) -> tuple[list[str], list[tuple[str, int]], int]:
    """Member declarations, (member, offset) pairs for the static_asserts, and sizeof."""
    regs = sorted(members[0].registers, key=lambda r: r.offset)
    lines, offsets, pos, reserved, align = [], [], 0, 0, 1
    i = 0
    while i < len(regs):
        r = regs[i]
        if r.offset > pos:
            gap = r.offset - pos
            elem = 2 if pos % 2 == 0 and gap % 2 == 0 else 1
            count = gap // elem
            array = f"[{count}]" if count > 1 else ""
            lines.append(f"  const volatile std::uint{elem * 8}_t RESERVED{reserved}{array};")
            offsets.append((f"RESERVED{reserved}", pos))
            reserved += 1
        shared = [s for s in regs[i:] if s.offset == r.offset]
        decls = [f"volatile std::uint{s.bits}_t {s.name};" for s in shared]
        comment = " / ".join(s.description for s in shared)
        if len(shared) > 1:
            lines.append(f"  union {{  // {comment}")
            lines.extend(f"    {d}" for d in decls)
            lines.append("  };")
        else:
            lines.append(f"  {decls[0]}  // {comment}")
        offsets.extend((s.name, s.offset) for s in shared)
        pos = r.offset + r.width
        align = max(align, r.width)
        i += len(shared)
    size = (pos + align - 1) // align * align
    return lines, offsets, size


def generate_header(dev: Device) -> str:
    pre = dev.prefix
    out = [
        f"// {dev.name} device header: register blocks, handles, field constants, bit-band alias",
        f"// words and interrupt numbers; {MARKER}.",
        "#pragma once",
        "// clang-format off",
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "// Interrupt numbers: system exceptions negative, device interrupts from 0.",
        "enum IRQn_Type : int {",
    ]
    for name, value, desc in CORE_EXCEPTIONS:
        out.append(f"  {name}_IRQn = {value},  // {desc}")
    for name, value, desc in dev.interrupts:
        out.append(f"  {name}_IRQn = {value},  // {desc}")
    out += ["};", "", f"#define __NVIC_PRIO_BITS {dev.prio_bits}", "", '#include "core_velmor.h"']

    for group, members in groups(dev).items():
        type_name = f"{pre}{group}_TypeDef"
        lines, offsets, size = struct_members(members)
        what = ", ".join(p.name for p in members) if len(members) > 1 else members[0].description
        out += ["", f"// {'-' * 96}", f"// {group}: {what}", "",
                f"struct {type_name} {{", *lines, "};"]
        out += [f"static_assert(offsetof({type_name}, {m}) == 0x{o:02X});" for m, o in offsets]
        out += [f"static_assert(sizeof({type_name}) == 0x{size:02X});", ""]
        for p in members:
            out.append(f"#define {pre}{p.name}_ADDR 0x{p.base:08X}u")
        for p in members:
            out.append(f"#define p{pre}{p.name} (({type_name} *) {pre}{p.name}_ADDR)")
        bba: list[str] = []
        for index in range(len(members[0].registers)):
            out.append("")
            out += register_constants(dev, members, index, bba)
        out += ["", "// Bit-band alias words: one word access reads or writes one bit.", *bba]
    out += ["", "// The alias words are 32-bit; a plain type keeps them readable in a debugger.",
            'static_assert(sizeof(unsigned int) == 4, "bit-band alias words are 32 bits");']
    return "\n".join(out) + "\n"


# ----------------------------------------------------------------------------- emulator's header


def generate_registers(dev: Device) -> str:
    out = [
        f"// The {dev.name}'s registers for the emulator: base addresses, register offsets, field masks",
        "// and positions, reset values and interrupt numbers. These are the constants of the",
        "// firmware's device header without its register block types, handles and macros;",
        f"// {MARKER}.",
        "#pragma once",
        "// clang-format off",
        "",
        "#include <cstdint>",
        "",
        "namespace velmor::reg {",
        "",
        "// Device interrupt numbers.",
    ]
    for name, value, desc in dev.interrupts:
        out.append(f"inline constexpr int {name}_IRQn = {value};  // {desc}")
    for group, members in groups(dev).items():
        what = ", ".join(p.name for p in members) if len(members) > 1 else members[0].description
        out += ["", f"// {'-' * 96}", f"// {group}: {what}", ""]
        for p in members:
            out.append(f"inline constexpr std::uint32_t {p.name}_BASE = 0x{p.base:08X};")
        out.append("// Offsets from the block's base address.")
        for r in members[0].registers:
            out.append(f"inline constexpr std::uint32_t {r.name}_OFFSET = 0x{r.offset:02X};")
        for index in range(len(members[0].registers)):
            out.append("")
            out += register_constants(dev, members, index, [])
    out += ["", "}  // namespace velmor::reg"]
    return "\n".join(out) + "\n"


# ----------------------------------------------------------------------------- register map


def generate_regmap(dev: Device) -> str:
    out = [
        f"// The {dev.name}'s peripheral register map (see register_map.hpp);",
        f"// {MARKER}.",
        "// clang-format off",
        '#include "regmap/register_map.hpp"',
        "",
        "namespace velmor::regmap {",
        "namespace {",
        "",
    ]
    for p in dev.peripherals:
        out.append(f"constexpr Register k{p.name}Registers[] = {{")
        for r in p.registers:
            readable = "true" if r.access != "write-only" else "false"
            writable = "true" if r.access != "read-only" else "false"
            out.append(f'    {{"{r.name}", 0x{r.offset:03X}, {r.width}, 0x{r.reset:0{r.bits // 4}X}, '
                       f"{readable}, {writable}}},")
        out += ["};", ""]
    out.append("constexpr Peripheral kPeripherals[] = {")
    for p in dev.peripherals:
        out.append(f'    {{"{p.name}", "{p.group}", 0x{p.base:08X}, 0x{p.size:X}, k{p.name}Registers}},')
    out += ["};", "", "}  // namespace", "", REGMAP_LOOKUPS.strip("\n"), "", "}  // namespace velmor::regmap"]
    return "\n".join(out) + "\n"


REGMAP_LOOKUPS = """
std::span<const Peripheral> peripherals() { return kPeripherals; }

const Peripheral* find_peripheral(std::string_view name) {
  for (const Peripheral& p : kPeripherals) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const Peripheral* peripheral_at(std::uint32_t address) {
  for (const Peripheral& p : kPeripherals) {
    if (address >= p.base && address - p.base < p.size) return &p;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::uint32_t offset) {
  for (const Register& r : p.registers) {
    if (r.offset == offset) return &r;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::uint32_t offset, Access access) {
  for (const Register& r : p.registers) {
    if (r.offset == offset && (access == Access::Read ? r.readable : r.writable)) return &r;
  }
  return nullptr;
}

const Register* find_register(const Peripheral& p, std::string_view name) {
  for (const Register& r : p.registers) {
    if (r.name == name) return &r;
  }
  return nullptr;
}
"""


# ----------------------------------------------------------------------------- main


class OneLineParser(argparse.ArgumentParser):
    def error(self, message: str) -> None:
        sys.exit(f"gen_device.py: {message} (see --help)")


def main(argv: list[str]) -> int:
    parser = OneLineParser(description=__doc__.split("\n")[0])
    parser.add_argument("--svd", type=Path, default=DEFAULT_SVD, help="device description")
    parser.add_argument("--out-dir", type=Path,
                        help="write Velmor.h, register_map.cpp and registers.hpp here instead "
                        "of in the tree")
    parser.add_argument("--check", action="store_true",
                        help="only compare; exit 1 if a file is stale")
    args = parser.parse_args(argv)

    try:
        device = load_device(args.svd)
        outputs = {HEADER_PATH: generate_header(device), REGMAP_PATH: generate_regmap(device),
                   REGISTERS_PATH: generate_registers(device)}
    except SvdError as e:
        print(f"gen_device.py: {e}", file=sys.stderr)
        return 1
    if args.out_dir:
        outputs = {args.out_dir / path.name: text for path, text in outputs.items()}

    def shown(path: Path) -> str:
        return str(path.relative_to(ROOT)) if path.is_relative_to(ROOT) else str(path)

    if args.check:
        stale = [shown(p) for p, text in outputs.items()
                 if not p.is_file() or p.read_text() != text]
        if stale:
            print(f"gen_device.py: {', '.join(stale)} "
                  f"{'is' if len(stale) == 1 else 'are'} stale; run scripts/gen_device.py",
                  file=sys.stderr)
            return 1
        return 0

    for path, text in outputs.items():
        if not path.parent.is_dir():
            reason = "not a directory" if path.parent.exists() else "no such directory"
            print(f"gen_device.py: {shown(path.parent)}: {reason}", file=sys.stderr)
            return 1
        try:
            if path.is_file():
                old = path.read_text()
                if old == text:
                    continue
                if MARKER not in old:
                    print(f"gen_device.py: refusing to overwrite {shown(path)}: "
                          "not a generated file", file=sys.stderr)
                    return 1
            path.write_text(text)
        except (OSError, UnicodeDecodeError) as e:
            reason = e.strerror if isinstance(e, OSError) and e.strerror else str(e)
            print(f"gen_device.py: {shown(path)}: cannot write: {reason}", file=sys.stderr)
            return 1
        print(f"wrote {shown(path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
