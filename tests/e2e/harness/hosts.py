"""The test hosts and which sample site each one serves.

Every name resolves to 127.0.0.1 inside the world and is covered by the run's certificate.
The sample build's panel host decides the panel and backoffice names; the rest are fixed.
"""

FOREIGN_HOST = "elsewhere.test"


def site_map(panel_host):
    """Host name -> fixture folder under tests/fixtures/."""
    return {
        panel_host: "panel-site",
        f"backoffice.{panel_host}": "backoffice-site",
        # Same site as the panel but another origin: the panel's rights must not reach it.
        f"other.{panel_host}": "foreign-site",
        FOREIGN_HOST: "foreign-site",
        f"sub.{FOREIGN_HOST}": "foreign-site",
        # The popup sites, their subdomains, and a look-alike that is not one of them.
        "facebook.com": "popup-site",
        "www.facebook.com": "popup-site",
        "m.facebook.com": "popup-site",
        "instagram.com": "popup-site",
        "www.instagram.com": "popup-site",
        "notfacebook.com": "foreign-site",
    }


def placeholders(panel_host):
    """Text replaced in served pages, so fixtures never spell a host the build may change."""
    return {
        "__PANEL_HOST__": panel_host,
        "__BACKOFFICE_HOST__": f"backoffice.{panel_host}",
        "__OTHER_PANEL_HOST__": f"other.{panel_host}",
        "__FOREIGN_HOST__": FOREIGN_HOST,
    }


def hosts_file(names):
    lines = ["127.0.0.1 localhost", "::1 localhost ip6-localhost ip6-loopback"]
    lines += [f"127.0.0.1 {name}" for name in names]
    return "\n".join(lines) + "\n"
