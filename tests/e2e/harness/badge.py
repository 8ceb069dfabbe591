"""The badge dot on the program's window icon, read from _NET_WM_ICON (window.icons())."""

DOT = 0xFFE5484D  # an opaque pixel of the badge dot, as _NET_WM_ICON carries it (ARGB)
DOT_PIXELS = 156  # opaque pixels of the dot; the icon has a few of that colour of its own


def dotted(icons, plain):
    """The icons are the plain ones with the dot drawn over them, at every size."""
    return len(icons) == len(plain) and all(
        (width, height) == (plain_width, plain_height)
        and pixels != plain_pixels and pixels.count(DOT) >= DOT_PIXELS
        for (width, height, pixels), (plain_width, plain_height, plain_pixels)
        in zip(icons, plain))
