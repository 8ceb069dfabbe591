"""Everything the sample sites saw and the commands waiting for pages: one lock for all."""

import json
import threading
import time
import uuid


class State:
    """Everything the sites saw, guarded by one lock."""

    def __init__(self):
        self.cond = threading.Condition()
        self.seq = 0
        self.events = []
        self.requests = []
        self.docs = {}
        self.connections = {}
        self.results = {}
        self.faults = {}  # host -> "500" | ... | "drop" | "badcert" | "slow"
        self.retry_after = {}  # host -> the Retry-After its server errors carry

    def _next(self):
        self.seq += 1
        return self.seq

    def add_event(self, event):
        with self.cond:
            event["seq"] = self._next()
            event["time"] = time.time()
            self.events.append(event)
            self.cond.notify_all()

    def add_request(self, request):
        with self.cond:
            request["seq"] = self._next()
            request["time"] = time.time()
            self.requests.append(request)

    def open_doc(self, doc, info, connection):
        with self.cond:
            record = self.docs.setdefault(doc, {"doc": doc})
            record.update(info)
            record.update(live=True, opened=time.time(), closed=None)
            self.connections[doc] = connection
            self.cond.notify_all()

    def close_doc(self, doc, connection):
        with self.cond:
            if self.connections.get(doc) is connection:
                del self.connections[doc]
                if doc in self.docs:
                    self.docs[doc].update(live=False, closed=time.time())
            self.cond.notify_all()

    def add_result(self, command_id, result):
        with self.cond:
            self.results[command_id] = result
            self.cond.notify_all()

    def command(self, doc, action, args, timeout):
        with self.cond:
            connection = self.connections.get(doc)
        if connection is None:
            return {"ok": False, "error": f"no live document {doc}", "harness": True}
        command_id = uuid.uuid4().hex
        message = {"type": "command", "id": command_id, "action": action, "args": args}
        if not connection.send_text(json.dumps(message)):
            return {"ok": False, "error": f"document {doc} is gone", "harness": True}
        deadline = time.monotonic() + timeout
        with self.cond:
            while command_id not in self.results:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return {"ok": False, "error": f"no answer from {doc} in {timeout} s",
                            "harness": True}
                if doc not in self.connections:
                    return {"ok": False, "error": f"document {doc} went away", "harness": True}
                self.cond.wait(min(remaining, 0.2))
            return self.results.pop(command_id)

    def since(self, items, seq):
        with self.cond:
            return [item for item in items if item["seq"] > seq]
