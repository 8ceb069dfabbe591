"""Reaching the user's X display from inside the world's network namespace.

A display served on a socket file (/tmp/.X11-unix/XN, the usual local case) is reachable as is:
the world shares the file system. A display reached over TCP (ssh -X's localhost:10) or only on
an abstract socket is not: abstract sockets and TCP belong to the network namespace. For those
a relay started outside the namespace listens on a socket file and passes bytes to the real
display; inside, that file is bind-mounted where X clients look for display N.
"""

import ctypes
import os
import re
import selectors
import signal
import socket
import threading

X11_DIR = "/tmp/.X11-unix"


def parse(display):
    """(host, number) of a DISPLAY value; host "" means local."""
    match = re.fullmatch(r"(?:(.*?)/)?([^:/]*):(\d+)(?:\.\d+)?", display or "")
    if not match:
        raise ValueError(f"cannot read DISPLAY={display!r}")
    host = match.group(2)
    return ("" if host in ("", "unix") else host), int(match.group(3))


def needs_relay(display):
    host, number = parse(display)
    return host != "" or not os.path.exists(f"{X11_DIR}/X{number}")


def _connect(display):
    host, number = parse(display)
    if host:
        return socket.create_connection((host, 6000 + number), timeout=5)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect(f"\0{X11_DIR}/X{number}")
    except OSError:
        sock.close()
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.connect(f"{X11_DIR}/X{number}")
    return sock


def start(display, folder):
    """Forks a relay for `display` listening on folder/X<N>; returns the display to use
    inside (":N"). The relay ends when its parent does."""
    _host, number = parse(display)
    _connect(display).close()  # fail here, with a clear error, when it cannot be reached
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"X{number}")
    if os.path.exists(path):
        os.unlink(path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    parent = os.getpid()
    if os.fork() != 0:
        listener.close()
        return f":{number}"
    # The relay: ends with its parent (which execs into the world's unshare).
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    if os.getppid() != parent:
        os._exit(0)
    os.setsid()
    try:
        while True:
            client, _ = listener.accept()
            threading.Thread(target=_pipe, args=(client, display), daemon=True).start()
    finally:
        os._exit(0)


def _pipe(client, display):
    try:
        server = _connect(display)
    except OSError:
        client.close()
        return
    selector = selectors.DefaultSelector()
    selector.register(client, selectors.EVENT_READ, server)
    selector.register(server, selectors.EVENT_READ, client)
    try:
        while True:
            for key, _ in selector.select():
                data = key.fileobj.recv(65536)
                if not data:
                    return
                key.data.sendall(data)
    except OSError:
        pass
    finally:
        client.close()
        server.close()
