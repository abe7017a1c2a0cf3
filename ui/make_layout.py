#!/usr/bin/env python3
"""Writes the window's stored layout from unit1.ui as a C++ header, for the Win32 window:
python3 make_layout.py unit1.ui unit1_layout.h"""

import sys
import xml.etree.ElementTree as ElementTree


def wide(text):
    """A wide string literal; anything beyond printable ASCII as a universal character name."""
    out = []
    for char in text:
        if char in '"\\':
            out.append("\\" + char)
        elif " " <= char <= "~":
            out.append(char)
        else:
            out.append(f"\\U{ord(char):08x}")
    return 'L"' + "".join(out) + '"'


def prop(element, name):
    found = element.find(f"property[@name='{name}']")
    if found is None:
        return None
    value = found[0]
    if value.tag == "rect":
        return tuple(int(value.find(key).text) for key in ("x", "y", "width", "height"))
    return value.text or ""


def form_layout(path):
    """The window's client size and each control's (left, top, width, height), by name."""
    form = ElementTree.parse(path).getroot().find("widget")
    _, _, width, height = prop(form, "geometry")
    return (width, height), {w.get("name"): prop(w, "geometry") for w in form.findall("widget")}


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    form = ElementTree.parse(sys.argv[1]).getroot().find("widget")
    _, _, width, height = prop(form, "geometry")
    controls = []
    for widget in form.findall("widget"):
        left, top, w, h = prop(widget, "geometry")
        text = prop(widget, "text")
        controls.append((widget.get("name"), left, top, w, h, text or ""))
    tab_order = [stop.text for stop in ElementTree.parse(sys.argv[1]).getroot().iter("tabstop")]

    lines = [
        "#pragma once",
        "// Made by make_layout.py from unit1.ui, the one place of these values.",
        "",
        "namespace tonquil::layout {",
        "",
        "struct Control {",
        "  const wchar_t* name;",
        "  int left, top, width, height;",
        "  const wchar_t* text;",
        "  // Position in the tab order, -1 for a control that takes no focus.",
        "  int tabOrder;",
        "};",
        "",
        f"inline constexpr const wchar_t* kCaption = {wide(prop(form, 'windowTitle'))};",
        f"inline constexpr int kClientWidth = {width};",
        f"inline constexpr int kClientHeight = {height};",
        f"inline constexpr const wchar_t* kOpenDialogTitle = {wide(prop(form, 'openDialogTitle'))};",
        f"inline constexpr const wchar_t* kOpenDialogFilter = {wide(prop(form, 'openDialogFilter'))};",
        "",
    ]
    for name, left, top, w, h, text in controls:
        order = tab_order.index(name) if name in tab_order else -1
        lines.append(f"inline constexpr Control k{name}{{{wide(name)}, {left}, {top}, {w}, {h}, "
                     f"{wide(text)}, {order}}};")
    lines += ["", "}  // namespace tonquil::layout", ""]
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
