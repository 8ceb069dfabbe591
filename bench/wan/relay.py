#!/usr/bin/python3
"""A link with distance, in user space (the kernel here has no netem): a TCP relay that delays
and paces what it forwards.

    bench/wan/relay.py --listen HOST:PORT --to HOST:PORT --rtt-ms MS --mbit RATE --control PORT

Each direction is one link shared by every connection, as a user's access line is: a chunk
leaves when the link has sent what was queued before it (RATE Mbit/s) and arrives RTT/2 later.
A new connection's first bytes reach the server no earlier than 1.5 RTT after it was accepted,
so that the TCP handshake costs its round trip even though the kernel's handshake on loopback
is instant. Not modelled: TCP slow start and loss (the relay reads ahead from the server).

The control port answers each connection with one JSON line of counters since the start:
{"connections", "open", "up", "down"} (bytes client -> server and server -> client).
"""

import argparse
import asyncio
import json

CHUNK = 16384


class Link:
    def __init__(self, delay, bytes_per_second):
        self.delay = delay
        self.rate = bytes_per_second
        self.free_at = 0.0

    def arrival(self, now, size):
        start = max(now, self.free_at)
        self.free_at = start + size / self.rate
        return self.free_at + self.delay


class Relay:
    def __init__(self, target, rtt, rate):
        self.target = target
        self.rtt = rtt
        self.up = Link(rtt / 2, rate)
        self.down = Link(rtt / 2, rate)
        self.counters = {"connections": 0, "open": 0, "up": 0, "down": 0}

    async def handle(self, client_reader, client_writer):
        loop = asyncio.get_running_loop()
        opened = loop.time()
        self.counters["connections"] += 1
        self.counters["open"] += 1
        try:
            server_reader, server_writer = await asyncio.open_connection(*self.target)
        except OSError:
            self.counters["open"] -= 1
            client_writer.close()
            return
        try:
            await asyncio.gather(
                self.pipe(client_reader, server_writer, self.up, "up", opened + 1.5 * self.rtt),
                self.pipe(server_reader, client_writer, self.down, "down", 0.0))
        finally:
            self.counters["open"] -= 1
            for writer in (client_writer, server_writer):
                writer.close()

    async def pipe(self, reader, writer, link, counter, not_before):
        """Reads as it comes, delivers each chunk at its arrival time, in order."""
        loop = asyncio.get_running_loop()
        queue = asyncio.Queue()

        async def deliver():
            while True:
                at, data = await queue.get()
                wait = at - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                try:
                    if data is None:
                        if writer.can_write_eof():
                            writer.write_eof()
                        return
                    writer.write(data)
                    await writer.drain()
                except (ConnectionError, OSError):
                    return

        sender = asyncio.create_task(deliver())
        try:
            while True:
                try:
                    data = await reader.read(CHUNK)
                except (ConnectionError, OSError):
                    data = b""
                now = loop.time()
                if not data:
                    queue.put_nowait((max(now, link.free_at) + link.delay, None))
                    break
                self.counters[counter] += len(data)
                queue.put_nowait((max(link.arrival(now, len(data)), not_before), data))
            await sender
        finally:
            sender.cancel()

    async def control(self, reader, writer):
        writer.write((json.dumps(self.counters) + "\n").encode())
        await writer.drain()
        writer.close()


def address(text):
    host, port = text.rsplit(":", 1)
    return host, int(port)


async def serve(args):
    relay = Relay(address(args.to), args.rtt_ms / 1000, args.mbit * 1e6 / 8)
    listen = address(args.listen)
    servers = [await asyncio.start_server(relay.handle, *listen, backlog=128),
               await asyncio.start_server(relay.control, "127.0.0.1", args.control)]
    print("ready", flush=True)
    await asyncio.gather(*(server.serve_forever() for server in servers))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", required=True)
    parser.add_argument("--to", required=True)
    parser.add_argument("--rtt-ms", type=float, required=True)
    parser.add_argument("--mbit", type=float, required=True)
    parser.add_argument("--control", type=int, required=True)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
