"""The badge dot on the program's window icon, read from _NET_WM_ICON (window.icons())."""

DOT = 0xFFE5484D  # an opaque pixel of the badge dot, as _NET_WM_ICON carries it (ARGB)
DOT_PIXELS = 156  # opaque pixels of the dot on a 32 x 32 icon; the icon has a few of its own


def dot_pixels(width, height):
    """The least count of the dot's colour at a size: the dot fills the same quarter of every
    size, less the rim that scaling blends."""
    return DOT_PIXELS * width * height // (32 * 32) * 3 // 4


def dotted(icons, plain):
    """The icons are the plain ones with the dot drawn over them, at every size."""
    return len(icons) == len(plain) and all(
        (width, height) == (plain_width, plain_height)
        and pixels != plain_pixels and pixels.count(DOT) >= dot_pixels(width, height)
        for (width, height, pixels), (plain_width, plain_height, plain_pixels)
        in zip(icons, plain))
