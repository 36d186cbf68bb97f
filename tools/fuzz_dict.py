#!/usr/bin/env python3
"""Writes fuzz/dict/content.dict: every key and every short string of the content's JSON files, and
the JSON punctuation, so the fuzzers compose fields the readers know. Standard library only."""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
words = set()


def entry(text):
    """A dictionary line whose bytes are `text`."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            words.add(entry(json.dumps(k)))
            walk(x)
    elif isinstance(v, list):
        for x in v:
            walk(x)
    elif isinstance(v, str) and len(v) <= 40:
        words.add(entry(json.dumps(v)))


for f in sorted((root / "content").rglob("*")):
    if f.suffix in (".json", ".clip", ".mesh"):
        walk(json.loads(f.read_text()))
words.update(['"{"', '"}"', '"["', '"]"', '":"', '","', '"true"', '"false"', '"null"', '"1e999"', '"-0"',
              '"1e39"', '"\\\\u0000"', '"\\\\ud800"', '"18446744073709551616"', '"{\\"ref\\": \\""',
              '"{\\"asset\\": \\""', '"{\\"template\\": \\""'])
out = root / "fuzz" / "dict" / "content.dict"
out.write_text("# Keys and strings of the shipped content (tools/fuzz_dict.py).\n" +
               "\n".join(sorted(words)) + "\n")
print(f"{out}: {len(words)} entries")
