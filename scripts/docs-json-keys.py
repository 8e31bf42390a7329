#!/usr/bin/python3
"""Prints the key-by-key table of docs/json.md from the JSON Schema, so that the two cannot
disagree: a key is documented where its description is kept, in the schema.

Usage: docs-json-keys.py [SCHEMA]   (default: data/kelvara-report.schema.json beside this script)
"""

import json
import pathlib
import sys


def kind(node):
    types = node.get("type")
    if types is None and "oneOf" in node:
        types = [alternative.get("type") for alternative in node["oneOf"]]
    if isinstance(types, str):
        types = [types]
    return " or ".join(t for t in (types or ["any"]) if t)


def rows(node, path):
    for key, child in node.get("properties", {}).items():
        here = f"{path}.{key}" if path else key
        yield here, kind(child), child.get("description", "")
        yield from rows(child, here)
        if "items" in child and isinstance(child["items"], dict):
            yield from rows(child["items"], here + "[]")
        for alternative in child.get("oneOf", []) + child.get("anyOf", []):
            yield from rows(alternative, here)


def table(schema):
    lines = ["| key | type | meaning |", "| --- | --- | --- |"]
    seen = set()
    for key, types, description in rows(schema, ""):
        if key in seen:
            continue
        seen.add(key)
        text = description.replace("|", "\\|")
        lines.append(f"| `{key}` | {types} | {text} |")
    return "\n".join(lines) + "\n"


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "data" / "kelvara-report.schema.json"
    sys.stdout.write(table(json.loads(path.read_text(encoding="utf-8"))))


if __name__ == "__main__":
    main()
