"""Where the generated files go and how they are written."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def write_text(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def write_json(path, data, compact=False):
    write_text(path, json.dumps(data, indent=None if compact else 1) + "\n")


def r3(v):
    return [round(float(x), 4) for x in v]
