#!/usr/bin/python3
"""Checks JSON against kelvara-report's published schema, with Debian's python3-jsonschema.

Usage: ValidateJson.py SCHEMA FILE...
Each FILE holds --json-lines output (an object a line) or one --json document (an object or an
array of them). Prints each object that does not match, with why, and exits 1 if any did.
"""
import json
import sys

from jsonschema import Draft202012Validator


def objects(text):
    text = text.strip()
    if not text:
        return []
    try:
        document = json.loads(text)
    except json.JSONDecodeError:
        return [json.loads(line) for line in text.splitlines()]
    return document if isinstance(document, list) else [document]


def main(schema_path, paths):
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    checked = failed = 0
    for path in paths:
        with open(path, encoding="utf-8") as data:
            for entry in objects(data.read()):
                checked += 1
                errors = sorted(validator.iter_errors(entry), key=lambda error: list(error.absolute_path))
                if errors:
                    failed += 1
                    for error in errors[:5]:
                        where = "/".join(str(part) for part in error.absolute_path)
                        print(f"{entry.get('path')}: at /{where}: {error.message[:300]}")
    print(f"{checked} objects checked, {failed} not matching the schema")
    return 1 if failed or not checked else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
