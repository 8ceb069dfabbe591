#!/usr/bin/python3
"""Renders the icon artwork in icons/src into every image the program and its packages use.

The PNGs are committed, so building needs none of this; run it after changing the artwork
(needs rsvg-convert from librsvg2-bin).
"""
import pathlib
import struct
import subprocess
import sys

ICONS = pathlib.Path(__file__).resolve().parent.parent / "icons"
APP_SIZES = (16, 24, 32, 48, 64, 256)


def render(svg: pathlib.Path, size: int, out: pathlib.Path) -> bytes:
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out), str(svg)],
                   check=True)
    return out.read_bytes()


def ico(images: list[tuple[int, bytes]]) -> bytes:
    """An .ico whose entries are stored as PNG, largest last, as Windows expects for 256 px."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, png in images:
        dim = 0 if size >= 256 else size  # 0 means 256 in an icon directory
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(png), offset)
        blobs += png
        offset += len(png)
    return header + entries + blobs


def icns(entries: list[tuple[bytes, bytes]]) -> bytes:
    body = b"".join(kind + struct.pack(">I", len(png) + 8) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main() -> int:
    app_svg, tray_svg = ICONS / "src" / "app.svg", ICONS / "src" / "tray.svg"
    pngs = {size: render(app_svg, size, ICONS / f"app-{size}.png") for size in APP_SIZES}
    render(tray_svg, 44, ICONS / "tray.png")
    render(app_svg, 32, ICONS / "32x32.png")
    png128 = render(app_svg, 128, ICONS / "128x128.png")
    png256 = render(app_svg, 256, ICONS / "128x128@2x.png")
    (ICONS / "icon.ico").write_bytes(ico([(s, pngs[s]) for s in APP_SIZES]))
    # ic07: 128 px, ic08: 256 px, ic11: 16 px @2x (32 px), all PNG-encoded.
    (ICONS / "icon.icns").write_bytes(icns([(b"ic11", pngs[32]), (b"ic07", png128),
                                            (b"ic08", png256)]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
