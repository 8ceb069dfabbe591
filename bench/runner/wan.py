"""The start on a real network: the benchmark's panel-sized site (bench/wan/site.py) behind
nginx with TLS and HTTP/2, reached through a relay that gives the link a round-trip time and a
bandwidth (bench/wan/relay.py). Each contestant starts cold (a new home: empty cache and
profile) and then warm (the same home again), timed from just before exec to the page's own
"ready" stamp (the first data drawn)."""

import json
import os
import socket
import subprocess
import sys
import time

from harness import hosts, namespace
from harness.procs import wait_until

from runner import figures
from runner.rounds import log

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"
RELAY_ADDRESS = "127.0.0.3"
SERVER_ADDRESS = "127.0.0.4"
RELAY_CONTROL = 8097
READY_TIMEOUT = 60
# After ready, before the contestant is stopped: time to write its cache, the same for all.
SETTLE = 2.0
CONTESTANTS = ("program", "baseline", "floor", "minibrowser", "chromium")


class Profile:
    def __init__(self, name, rtt_ms, mbit):
        self.name = name
        self.rtt_ms = rtt_ms
        self.mbit = mbit


PROFILES = (Profile("40 ms, 20 Mbit/s", 40, 20), Profile("120 ms, 5 Mbit/s", 120, 5))


def measure(world, contestants, args, artifacts):
    from wan import nginx as wan_nginx
    from wan import site as wan_site

    found = [c for c in contestants if c.key in CONTESTANTS]
    folder = os.path.join(artifacts, "wan")
    site = wan_site.generate(os.path.join(folder, "site"))
    route_panel_to(world, folder, RELAY_ADDRESS)
    free_https_port(world)
    server = wan_nginx.Nginx(world, site, f"{SERVER_ADDRESS}:443", os.path.join(folder, "nginx"))
    server.start()
    wait_until(lambda: listening(SERVER_ADDRESS, 443), 15, what="nginx")
    results = {}
    for profile in PROFILES:
        relay = _start_relay(world, profile)
        try:
            check = self_check(world, profile)
            log(f"WAN {profile.name}: relay check {check}")
            results[profile.name] = {"check": check,
                                     "starts": _rounds(world, found, args, server, profile)}
        finally:
            relay.end(grace=3)
            world.procs.groups.remove(relay)
    figures.dump(os.path.join(world.run_dir, "wan.json"), results)
    return results


def route_panel_to(world, folder, address):
    """From here on the panel's name leads to `address` (the relay, or nginx itself); every
    other test host is unchanged."""
    lines = ["127.0.0.1 localhost"]
    lines += [f"{address if name == world.panel_host else '127.0.0.1'} {name}"
              for name in hosts.site_map(world.panel_host)]
    path = os.path.join(folder, "hosts")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    namespace.bind_file(path, "/etc/hosts")


def free_https_port(world):
    """The sample server listens on every address's port 443: restarted on another port, it
    leaves 443 to the relay and nginx and still takes the page's ready report on port 80."""
    sites = next(group for group in world.procs.groups if group.name == "sites")
    argv = list(sites.popen.args)
    sites.end(grace=3)
    world.procs.groups.remove(sites)
    world.procs.start("sites", [*argv, "--https-port", "4443"], world._service_env(),
                      cwd=os.path.dirname(os.path.dirname(hosts.__file__)))
    wait_until(world.sites.healthy, 15, what="the sample server")


def listening(host, port):
    try:
        with socket.create_connection((host, port), timeout=1):
            return True
    except OSError:
        return False


def _start_relay(world, profile):
    group = world.procs.start(
        "relay", [PYTHON, os.path.join(HERE, "wan", "relay.py"),
                  "--listen", f"{RELAY_ADDRESS}:443", "--to", f"{SERVER_ADDRESS}:443",
                  "--rtt-ms", str(profile.rtt_ms), "--mbit", str(profile.mbit),
                  "--control", str(RELAY_CONTROL)], {"PATH": "/usr/bin:/bin"})
    wait_until(lambda: listening("127.0.0.1", RELAY_CONTROL), 15, what="the relay")
    return group


def relay_counters():
    with socket.create_connection(("127.0.0.1", RELAY_CONTROL), timeout=5) as s:
        return json.loads(s.makefile().readline())


def self_check(world, profile):
    """A plain client through the relay: time to first byte of a small answer (TCP and TLS
    handshakes and the request: 3 round trips) and the transfer time of one megabyte."""
    base = f"https://{world.panel_host}"
    rtt = profile.rtt_ms / 1000
    small = _curl(f"{base}/api/me.json")
    large = _curl(f"{base}/check-1m.bin")
    transfer = large["time_total"] - large["time_starttransfer"]
    expected = (1 << 20) * 8 / (profile.mbit * 1e6)
    ttfb_ok = 2.5 * rtt <= small["time_starttransfer"] <= 3 * rtt + max(0.02, 0.25 * rtt)
    transfer_ok = abs(transfer - expected) <= 0.15 * expected
    return {"ttfb": small["time_starttransfer"], "ttfb_expected": 3 * rtt,
            "transfer": transfer, "transfer_expected": expected,
            "protocol": small["http_version"], "ok": ttfb_ok and transfer_ok}


def _curl(url):
    done = subprocess.run(["curl", "-s", "-o", "/dev/null", "--http2", "-w", "%{json}", url],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"curl {url} failed ({done.returncode}): {done.stderr.strip()}")
    return json.loads(done.stdout)


def _rounds(world, contestants, args, server, profile):
    """Cold then warm for each contestant, in rotating order; round 0 is dropped."""
    starts = {c.key: {"cold": [], "warm": []} for c in contestants}
    for number in range(args.rounds + 1):
        shift = number % len(contestants)
        order = contestants[shift:] + contestants[:shift]
        log(f"WAN {profile.name} round {number}{' (warm-up, dropped)' if number == 0 else ''}")
        for contestant in order:
            contestant.home = world.new_home(f"wan-{profile.rtt_ms}-{contestant.key}-{number}")
            if contestant.prepare:
                contestant.prepare(contestant.home)
            for phase in ("cold", "warm"):
                shot = f"wan-{profile.rtt_ms}-{phase}-{contestant.key}" if number == 1 else None
                sample = _one_start(world, contestant, server, shot)
                if number > 0:
                    starts[contestant.key][phase].append(sample)
    return starts


def _one_start(world, contestant, server, screenshot=None):
    """{ready, connections, requests, down, up, protocols}, or None when the start failed."""
    known = {group.pid for group in world.procs.groups}
    run = figures.Run(world, contestant, known)
    sites = world.sites
    since = sites.mark()
    log_mark = server.mark()
    before = relay_counters()
    try:
        run.launch = time.time()
        run.group = world.procs.start(contestant.key, contestant.argv(contestant.home),
                                      contestant.home.env(world), cwd=contestant.home.home)
        known.add(run.group.pid)
        try:
            ready = sites.wait_event("ready", since, timeout=READY_TIMEOUT,
                                     host=world.panel_host, frame="top")
        except TimeoutError:
            failed = sites.events(since, "failed")
            raise RuntimeError(f"no ready stamp {failed[:1]}\n{run.group.log()[-2000:]}") \
                from None
        at_ready = relay_counters()
        stamp = ready["data"]["stamp"] / 1000.0
        requests = [r for r in server.since(log_mark)
                    if r["time"] <= stamp and not r["uri"].startswith("/_e2e/")]
        protocols = {}
        for request in requests:
            protocols[request["protocol"]] = protocols.get(request["protocol"], 0) + 1
        sample = {"ready": stamp - run.launch,
                  # nginx logs a request when it has answered it: the page's own answer,
                  # less the link's round trips, is when the engine was ready to ask.
                  "page_answered": requests[0]["time"] - run.launch if requests else None,
                  "connections": at_ready["connections"] - before["connections"],
                  "requests": len(requests), "protocols": protocols,
                  "down": at_ready["down"] - before["down"], "up": at_ready["up"] - before["up"],
                  "page": ready["data"]}
        if screenshot:
            world.screenshot(screenshot)
        time.sleep(SETTLE)
        return sample
    except (RuntimeError, AssertionError, TimeoutError, OSError) as error:
        log(f"WAN {contestant.key} failed: {str(error).splitlines()[0]}")
        print(str(error), file=sys.stderr)
        return None
    finally:
        if run.group is not None:
            run.stop()
