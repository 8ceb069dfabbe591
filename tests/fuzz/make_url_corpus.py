#!/usr/bin/env python3
"""Seeds a fuzzing corpus from the WPT URL data: each case becomes one input in the
fuzzer's format (mode byte, texts separated by 0xFF)."""
import json
import os
import sys

conformance, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
count = 0


def write(mode, *texts):
    global count
    data = bytes([mode]) + b"\xff".join(t.encode("utf-8", "surrogatepass") for t in texts)
    with open(os.path.join(out, "seed-%05d" % count), "wb") as f:
        f.write(data)
    count += 1


for case in json.load(open(os.path.join(conformance, "urltestdata.json"), encoding="utf-8")):
    if isinstance(case, dict):
        if case.get("base"):
            write(0, case["base"], case["input"])
        else:
            write(0, case["input"])
setters = json.load(open(os.path.join(conformance, "setters_tests.json"), encoding="utf-8"))
names = ["href", "protocol", "username", "password", "host", "hostname", "port", "pathname",
         "search", "hash"]
for name, cases in setters.items():
    if name in names:
        for case in cases:
            write(64 + names.index(name), case["href"], case["new_value"])
for case in json.load(open(os.path.join(conformance, "urlpatterntestdata.json"), encoding="utf-8")):
    pattern = case.get("pattern") or []
    inputs = case.get("inputs") or []
    if pattern and isinstance(pattern[0], str) and inputs and isinstance(inputs[0], str):
        write(200, pattern[0], inputs[0])
print(count, "seeds")
