#!/usr/bin/env python3
"""Checks the resources of tonquil.exe: the icon group, its icon, the manifest and the version.

Usage: check_resources.py EXE ICON_FILE   Reads the PE resources with wrestool (icoutils).
Exits 0 when every value holds, 1 with the failures on standard error.
"""

import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

kEnglishUnitedStates = 0x0409  # MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
kIcon, kGroupIcon, kVersion, kManifest = 3, 14, 16, 24
kIconHeaderSize = 6 + 16
kIconBytes = 5968
kAsmV1 = "{urn:schemas-microsoft-com:asm.v1}"
kAsmV3 = "{urn:schemas-microsoft-com:asm.v3}"


def Wrestool(*arguments):
    return subprocess.run(["wrestool", *arguments], check=True, capture_output=True).stdout


def Listing(exe):
    """The (type, name, language) of every resource."""
    entries = []
    for line in Wrestool("-l", exe).decode().splitlines():
        found = re.match(r"--type=(\d+) --name=(?:'([^']*)'|(\d+)) --language=(\d+)", line)
        if found:
            name = found.group(2) if found.group(2) is not None else int(found.group(3))
            entries.append((int(found.group(1)), name, int(found.group(4))))
    return entries


def Raw(exe, kind, name):
    return Wrestool("-x", "-R", f"--type={kind}", f"--name={name}", exe)


def VersionBlocks(data, offset=0, end=None):
    """The version resource's tree: (key, value bytes, children), each block 32-bit aligned."""
    end = len(data) if end is None else end
    blocks = []
    while offset + 6 <= end:
        length, valueLength, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        keyEnd = offset + 6
        while data[keyEnd : keyEnd + 2] != b"\0\0":
            keyEnd += 2
        key = data[offset + 6 : keyEnd].decode("utf-16-le")
        valueStart = (keyEnd + 2 + 3) & ~3
        valueSize = valueLength * 2 if kind == 1 else valueLength
        value = data[valueStart : valueStart + valueSize]
        childStart = (valueStart + valueSize + 3) & ~3
        blocks.append((key, value, VersionBlocks(data, childStart, offset + length)))
        offset = (offset + length + 3) & ~3
    return blocks


def Failures(exe, iconFile):
    failures = []

    def Expect(name, actual, expected):
        if actual != expected:
            failures.append(f"{name} is {actual!r}, expected {expected!r}")

    listing = Listing(exe)
    ours = sorted(e for e in listing if e[0] in (kIcon, kGroupIcon, kVersion, kManifest))
    Expect(
        "icon, group, version and manifest resources (type, name, language)",
        ours,
        sorted(
            [
                (kIcon, 1, kEnglishUnitedStates),
                (kGroupIcon, "MAINICON", kEnglishUnitedStates),
                (kVersion, 1, kEnglishUnitedStates),
                (kManifest, 1, kEnglishUnitedStates),
            ]
        ),
    )
    if failures:
        return failures

    group = Raw(exe, kGroupIcon, "MAINICON")
    Expect("group size", len(group), 6 + 14)
    if len(group) == 20:
        Expect("group header (reserved, type, count)", struct.unpack_from("<HHH", group), (0, 1, 1))
        Expect(
            "group entry (width, height, colours, reserved, planes, bits, bytes, icon number)",
            struct.unpack_from("<BBBBHHIH", group, 6),
            (47, 39, 0, 0, 1, 24, kIconBytes, 1),
        )

    with open(iconFile, "rb") as f:
        iconImage = f.read()[kIconHeaderSize:]
    icon = Raw(exe, kIcon, 1)
    Expect("icon resource 1 size", len(icon), kIconBytes)
    if icon != iconImage:
        failures.append(f"icon resource 1 is not {iconFile} after its header and directory")

    manifest = ElementTree.fromstring(Raw(exe, kManifest, 1))
    Expect("manifest root", manifest.tag, kAsmV1 + "assembly")
    identity = manifest.find(kAsmV1 + "assemblyIdentity")
    if identity is None:
        failures.append("manifest has no assemblyIdentity")
    else:
        for key, value in (("version", "1.0.0.0"), ("processorArchitecture", "*"), ("type", "win32")):
            Expect(f"identity {key}", identity.get(key), value)
        if not identity.get("name"):
            failures.append("identity has no name")
    description = manifest.find(kAsmV1 + "description")
    if description is None or not (description.text or "").strip():
        failures.append("manifest has no description")
    dependency = manifest.find(f"{kAsmV1}dependency/{kAsmV1}dependentAssembly/{kAsmV1}assemblyIdentity")
    Expect(
        "dependency",
        None if dependency is None else dict(dependency.attrib),
        {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        },
    )
    level = manifest.find(
        f"{kAsmV3}trustInfo/{kAsmV3}security/{kAsmV3}requestedPrivileges/{kAsmV3}requestedExecutionLevel"
    )
    Expect(
        "requested execution level",
        None if level is None else dict(level.attrib),
        {"level": "asInvoker", "uiAccess": "false"},
    )

    root = VersionBlocks(Raw(exe, kVersion, 1))
    if not root or root[0][0] != "VS_VERSION_INFO":
        return failures + ["version resource has no VS_VERSION_INFO"]
    key, fixed, children = root[0]
    signature, _, fileMs, fileLs, productMs, productLs = struct.unpack_from("<6I", fixed)
    Expect("fixed file info signature", hex(signature), hex(0xFEEF04BD))
    Expect("file version", (fileMs >> 16, fileMs & 0xFFFF, fileLs >> 16, fileLs & 0xFFFF), (1, 0, 0, 0))
    Expect("product version", (productMs >> 16, productMs & 0xFFFF, productLs >> 16, productLs & 0xFFFF), (1, 0, 0, 0))
    strings = {}
    translation = None
    for name, _, tables in children:
        for tableKey, tableValue, entries in tables:
            if name == "StringFileInfo" and tableKey.upper() == "040904B0":
                strings = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _ in entries}
            if name == "VarFileInfo" and tableKey == "Translation":
                translation = struct.unpack_from("<HH", tableValue)
    Expect("version translation (language, code page)", translation, (kEnglishUnitedStates, 1200))
    Expect("ProductName", strings.get("ProductName"), "Tonquil generator")
    Expect("FileVersion", strings.get("FileVersion"), "1.0.0.0")
    Expect("ProductVersion", strings.get("ProductVersion"), "1.0.0.0")
    if not strings.get("FileDescription"):
        failures.append("version resource has no FileDescription")
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = Failures(sys.argv[1], sys.argv[2])
    for failure in failures:
        print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
