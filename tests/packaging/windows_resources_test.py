#!/usr/bin/python3
"""The Windows executable's resources, compiled with mingw-w64's windres and read back from the
compiled .res file: the icon group 32512 and its six PNG images, the manifest, the version
information.

    windows_resources_test.py --rc BUILD/packaging/windows/pravela-desktop.rc \
        --manifest packaging/windows/pravela-desktop.manifest --version 0.3.3
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

WINDRES = "x86_64-w64-mingw32-windres"
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
VOS_NT_WINDOWS32, VFT_APP = 0x00040004, 0x1
ICON_SIZES = [16, 24, 32, 48, 64, 256]
ASM = "{urn:schemas-microsoft-com:asm.v1}"
ARGS = None


# -- reading a .res file --------------------------------------------------------------------
def _align4(offset):
    return (offset + 3) & ~3


def _name_or_id(data, offset):
    """A resource type or name: 0xFFFF and a number, or a NUL-terminated UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, offset)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
    end = offset
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def read_res(data):
    """[(type, name, language, bytes)] of every resource, the empty leading entry left out."""
    resources = []
    offset = 0
    while offset < len(data):
        data_size, header_size = struct.unpack_from("<II", data, offset)
        kind, at = _name_or_id(data, offset + 8)
        name, at = _name_or_id(data, at)
        at = _align4(at)
        _data_version, _flags, language = struct.unpack_from("<IHH", data, at)
        body = data[offset + header_size:offset + header_size + data_size]
        if not (kind == 0 and name == 0 and data_size == 0):
            resources.append((kind, name, language, body))
        offset = _align4(offset + header_size + data_size)
    return resources


def read_version_node(data, offset=0):
    """One node of a VS_VERSIONINFO tree: (key, value bytes, is text, children)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    at = _align4(key_end + 2)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[at:at + value_bytes]
    at = _align4(at + value_bytes)
    children = []
    while at < end:
        child, child_end = read_version_node(data, at)
        children.append(child)
        at = _align4(child_end)
    return (key, value, value_type == 1, children), end


def png_header(png):
    """(width, height, bit depth, colour type, interlace) from a PNG's IHDR."""
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise AssertionError("not a PNG image")
    width, height, depth, colour, _compression, _filter, interlace = struct.unpack(
        ">IIBBBBB", png[16:29])
    return width, height, depth, colour, interlace


# -- the tests ------------------------------------------------------------------------------
class WindowsResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which(WINDRES) is None:
            raise AssertionError(f"{WINDRES} is missing (Debian: binutils-mingw-w64-x86-64)")
        cls.folder = tempfile.mkdtemp(prefix="pravela-rc-")
        res = os.path.join(cls.folder, "pravela-desktop.res")
        # The host's C preprocessor is enough: the script includes no Windows header.
        for output, form in ((res, "res"), (os.path.join(cls.folder, "resources.o"), "coff")):
            command = [WINDRES, "--preprocessor=cpp", ARGS.rc, "-O", form, "-o", output]
            done = subprocess.run(command, capture_output=True, text=True)
            if done.returncode != 0:
                raise AssertionError(f"windres -O {form} failed:\n{done.stderr}")
        with open(res, "rb") as f:
            cls.resources = read_res(f.read())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def find(self, kind, name=None):
        found = [r for r in self.resources if r[0] == kind and (name is None or r[1] == name)]
        return found

    def test_only_the_three_resources_all_language_neutral(self):
        kinds = sorted({(kind, name) for kind, name, _, _ in self.resources
                        if kind != RT_ICON})
        self.assertEqual(kinds, [(RT_GROUP_ICON, 32512), (RT_VERSION, 1), (RT_MANIFEST, 1)])
        self.assertEqual({language for _, _, language, _ in self.resources}, {0})

    def test_icon_group_32512_holds_six_png_images_32_bits_each(self):
        [(_, _, _, group)] = self.find(RT_GROUP_ICON, 32512)
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 6))
        icons = {name: body for kind, name, _, body in self.resources if kind == RT_ICON}
        sizes = []
        for index in range(count):
            width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * index)
            with self.subTest(entry=index):
                png = icons[icon_id]
                self.assertEqual(len(png), size)
                png_width, png_height, depth, colour, interlace = png_header(png)
                # A directory entry says 0 for 256 pixels.
                self.assertEqual((width or 256, height or 256), (png_width, png_height))
                self.assertEqual(png_width, png_height)
                self.assertEqual((colours, planes, bits), (0, 1, 32))
                self.assertEqual((depth, colour, interlace), (8, 6, 0), "8-bit RGBA PNG")
                sizes.append(png_width)
        self.assertEqual(sizes, ICON_SIZES)
        self.assertEqual(len(icons), 6, "no icon image outside the group")

    def test_manifest_1_holds_exactly_the_common_controls_dependency(self):
        [(_, _, _, manifest)] = self.find(RT_MANIFEST, 1)
        with open(ARGS.manifest, "rb") as f:
            self.assertEqual(manifest, f.read())
        root = ElementTree.fromstring(manifest)
        self.assertEqual(root.tag, ASM + "assembly")
        self.assertEqual(root.attrib, {"manifestVersion": "1.0"})
        self.assertEqual([c.tag for c in root], [ASM + "dependency"])
        self.assertEqual([c.tag for c in root[0]], [ASM + "dependentAssembly"])
        dependent = root[0][0]
        self.assertEqual([c.tag for c in dependent], [ASM + "assemblyIdentity"])
        identity = dependent[0]
        self.assertEqual(len(identity), 0)
        self.assertEqual(identity.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})

    def test_version_information(self):
        [(_, _, _, data)] = self.find(RT_VERSION, 1)
        (key, fixed, _, children), _ = read_version_node(data)
        self.assertEqual(key, "VS_VERSION_INFO")
        fields = struct.unpack("<13I", fixed)
        major, minor, patch = (int(part) for part in ARGS.version.split("."))
        ms, ls = (major << 16) | minor, patch << 16
        self.assertEqual(fields[0], 0xFEEF04BD, "VS_FIXEDFILEINFO signature")
        self.assertEqual(fields[2:6], (ms, ls, ms, ls), "file and product version x.y.z.0")
        self.assertEqual(fields[7:11], (0, VOS_NT_WINDOWS32, VFT_APP, 0),
                         "no flags; Windows NT 32-bit; an application")

        blocks = {child[0]: child for child in children}
        self.assertEqual(sorted(blocks), ["StringFileInfo", "VarFileInfo"])
        tables = blocks["StringFileInfo"][3]
        self.assertEqual([table[0] for table in tables], ["000004b0"])
        strings = {name: value.decode("utf-16-le").rstrip("\0")
                   for name, value, is_text, _ in tables[0][3] if is_text}
        self.assertEqual(strings, {
            "CompanyName": "Pravela", "FileDescription": "Pravela", "ProductName": "Pravela",
            "FileVersion": ARGS.version, "ProductVersion": ARGS.version})
        [translation] = blocks["VarFileInfo"][3]
        self.assertEqual(translation[0], "Translation")
        self.assertEqual(struct.unpack("<HH", translation[1]), (0, 1200))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--rc", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
