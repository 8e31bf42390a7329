#!/usr/bin/python3
"""Every relative link and picture in the project's Markdown points at a file that exists, and a
link into a Markdown file with #anchor at one of its headings.

Usage: CheckLinks.py SOURCE_DIR
"""

import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HTML_LINK = re.compile(r"""(?:src|href)=["']([^"']+)["']""")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose(text, keep_code=False):
    """The text outside code blocks (and, unless keep_code, outside inline code), line by line,
    with the line numbers."""
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield number, line if keep_code else re.sub(r"`[^`]*`", "", line)


def anchors(path, cache={}):
    """The anchors GitHub gives the headings of a Markdown file."""
    if path not in cache:
        seen, found = {}, set()
        for _, line in prose(path.read_text(encoding="utf-8"), keep_code=True):
            heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not heading:
                continue
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else f"{slug}-{count}")
        cache[path] = found
    return cache[path]


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    documents = sorted(p for p in source.rglob("*.md")
                       if not any(part.startswith(".") or part.startswith("build") for part in
                                  p.relative_to(source).parts))
    problems, checked = [], 0
    for document in documents:
        shown = document.relative_to(source)
        for number, line in prose(document.read_text(encoding="utf-8")):
            for target in LINK.findall(line) + HTML_LINK.findall(line):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                    continue  # a web address or mailto: not ours to check offline
                checked += 1
                file_part, _, anchor = target.partition("#")
                path = (document.parent / file_part).resolve() if file_part else document
                if not path.exists():
                    problems.append(f"{shown}:{number}: {target}: no such file")
                elif not str(path).startswith(str(source)):
                    problems.append(f"{shown}:{number}: {target}: outside the source tree")
                elif anchor and path.suffix == ".md" and anchor not in anchors(path):
                    problems.append(f"{shown}:{number}: {target}: no heading with the anchor #{anchor}")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"links: {checked} checked in {len(documents)} documents, {len(problems)} broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
