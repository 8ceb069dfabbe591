#!/usr/bin/env python3
"""Writes a C++ header of stub classes for the WebView2 interfaces the stand-in implements.

Each `<Interface>Stub` derives from the interface and answers E_NOTIMPL to every method of it and
of the interfaces it extends, so the stand-in overrides only what it models; `offers_<Interface>`
tells whether an interface identifier is one of that chain. Read from the SDK's own WebView2.h,
so the stubs follow the header the program is built with.

Usage: make_stubs.py WebView2.h OUT.hpp Interface...
"""

import re
import sys

BLOCK = re.compile(r'MIDL_INTERFACE\("[^"]+"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:'
                   r'(.*?)\n\s*\};', re.S)
METHOD = re.compile(r'virtual\s+(?:/\*.*?\*/\s*)?HRESULT\s+STDMETHODCALLTYPE\s+(\w+)'
                    r'\s*\((.*?)\)\s*=\s*0;', re.S)
COMMENT = re.compile(r'/\*.*?\*/', re.S)


def read_interfaces(header):
    found = {}
    for name, base, body in BLOCK.findall(header):
        methods = []
        for method, params in METHOD.findall(body):
            params = " ".join(COMMENT.sub(" ", params).split())
            methods.append((method, "" if params == "void" else params))
        found[name] = (base, methods)
    return found


def chain(interfaces, name):
    while name in interfaces:
        yield name
        name = interfaces[name][0]


def stub(interfaces, name):
    lines = ["class %sStub : public %s {" % (name, name), " public:"]
    for link in reversed(list(chain(interfaces, name))):
        for method, params in interfaces[link][1]:
            lines.append("  HRESULT STDMETHODCALLTYPE %s(%s) override { return E_NOTIMPL; }"
                         % (method, params))
    lines.append("};")
    checks = " || ".join("IsEqualIID(id, IID_%s)" % link for link in chain(interfaces, name))
    lines.append("inline bool offers_%s(REFIID id) { return %s; }" % (name, checks))
    return "\n".join(lines)


def main(source, target, names):
    with open(source, encoding="utf-8", errors="replace") as file:
        interfaces = read_interfaces(file.read())
    missing = [name for name in names if name not in interfaces]
    if missing:
        sys.exit("make_stubs: not in %s: %s" % (source, ", ".join(missing)))
    parts = ["// Made by make_stubs.py from the SDK's WebView2.h.", "#pragma once", "",
             "#include <WebView2.h>", ""]
    parts += [stub(interfaces, name) + "\n" for name in names]
    with open(target, "w", encoding="utf-8") as file:
        file.write("\n".join(parts))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
