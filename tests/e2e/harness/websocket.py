"""Just enough of RFC 6455 for the sample server: text messages, ping, close.

Pages keep one WebSocket each to receive the tests' commands: unlike a long-polling request it
does not take one of the six HTTP connections a page may hold per host (downloads and popups
need those), and unlike a timer it is not slowed down while the page is hidden.
"""

import base64
import hashlib
import struct
import threading

_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def accept_key(client_key):
    digest = hashlib.sha1((client_key + _GUID).encode()).digest()
    return base64.b64encode(digest).decode()


class Connection:
    def __init__(self, rfile, wfile):
        self.rfile = rfile
        self.wfile = wfile
        self.write_lock = threading.Lock()
        self.closed = False

    def receive(self):
        """The next text message, or None once the peer closed or the connection broke."""
        fragments = []
        while True:
            frame = self._read_frame()
            if frame is None:
                return None
            fin, opcode, payload = frame
            if opcode == 0x8:
                self._send(0x8, payload[:2])
                return None
            if opcode == 0x9:
                self._send(0xA, payload)
                continue
            if opcode == 0xA:
                continue
            fragments.append(payload)
            if fin:
                return b"".join(fragments).decode("utf-8", errors="replace")

    def send_text(self, text):
        return self._send(0x1, text.encode("utf-8"))

    def _read_frame(self):
        head = self._read(2)
        if head is None:
            return None
        fin = bool(head[0] & 0x80)
        opcode = head[0] & 0x0F
        masked = bool(head[1] & 0x80)
        length = head[1] & 0x7F
        if length == 126:
            extra = self._read(2)
            if extra is None:
                return None
            length = struct.unpack("!H", extra)[0]
        elif length == 127:
            extra = self._read(8)
            if extra is None:
                return None
            length = struct.unpack("!Q", extra)[0]
        mask = self._read(4) if masked else b"\0\0\0\0"
        if mask is None:
            return None
        payload = self._read(length) if length else b""
        if payload is None:
            return None
        if masked:
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        return fin, opcode, payload

    def _read(self, count):
        data = b""
        while len(data) < count:
            try:
                chunk = self.rfile.read(count - len(data))
            except (OSError, ValueError):
                return None
            if not chunk:
                return None
            data += chunk
        return data

    def _send(self, opcode, payload):
        length = len(payload)
        if length < 126:
            head = struct.pack("!BB", 0x80 | opcode, length)
        elif length < 65536:
            head = struct.pack("!BBH", 0x80 | opcode, 126, length)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 127, length)
        with self.write_lock:
            if self.closed:
                return False
            try:
                self.wfile.write(head + payload)
                self.wfile.flush()
                return True
            except (OSError, ValueError):
                self.closed = True
                return False
