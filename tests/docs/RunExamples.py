#!/usr/bin/python3
"""Runs every shell, Python and C example in README.md, CONTRIBUTING.md and docs/*.md against the
build, so that no example can go stale.

Usage: RunExamples.py [-v] SOURCE_DIR BUILD_DIR   (-v: each example's place, and what it printed)

A fenced block in sh, bash, shell, python or c is an example. The HTML comment on the line just
before a block may say more about it:

    <!-- example: NAME -->                 names the block (other tests find it by the name); a
                                           NAME with an extension (avi-report.c, policy.toml) is
                                           also written to that file before it runs, in any language
    <!-- example: not run: REASON -->      the block cannot run here; the reason is required
    <!-- example: NAME; not run: REASON -->

The blocks of one document run in order, in one folder of their own that holds sample files
(clip.avi, clips.zip, archive/ and files.txt, its list), so a later block sees what an earlier
one wrote. PATH leads to the build's kelvara-report, make-sample-avi and Debian's python3,
PYTHONPATH to the build's module, PKG_CONFIG_PATH to libkelvara installed into a scratch prefix.
Shell runs under bash -e -o pipefail; a C block is compiled with the warnings as errors (and run
by the shell block that names it).
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

RUNNABLE = {"sh": "shell", "bash": "shell", "shell": "shell", "python": "python", "c": "c"}
MARKER = re.compile(r"^<!-- example: (.*) -->$")
FENCE = re.compile(r"^```([A-Za-z0-9_+-]*)\s*$")


class Block:
    def __init__(self, document, line, language, text, marker):
        self.document, self.line, self.language, self.text = document, line, language, text
        self.name, self.not_run = None, None
        for part in (p.strip() for p in (marker or "").split(";")):
            if part.startswith("not run:"):
                self.not_run = part[len("not run:"):].strip()
            elif part:
                self.name = part

    def where(self):
        return f"{self.document}:{self.line}"


def blocks_of(path, shown):
    """The fenced blocks of a Markdown file, with the marker comment just before each."""
    lines = path.read_text(encoding="utf-8").splitlines()
    found, i = [], 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        previous = lines[i - 1] if i > 0 else ""
        marker = MARKER.match(previous)
        end = i + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        if end == len(lines):
            sys.exit(f"{shown}:{i + 1}: a code block that is never closed")
        found.append(Block(shown, i + 1, fence.group(1), "\n".join(lines[i + 1:end]) + "\n",
                           marker.group(1) if marker else None))
        i = end + 1
    return found


def prepare(folder, build):
    make_sample = build / "samples" / "make-sample-avi"
    def sample(path, *args):
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([str(make_sample), *args, str(path)], check=True, stdout=subprocess.DEVNULL)
    sample(folder / "clip.avi")
    with zipfile.ZipFile(folder / "clips.zip", "w") as archive:
        archive.write(folder / "clip.avi", "clip.avi")
    sample(folder / "archive" / "tape-0001.avi")
    sample(folder / "archive" / "tape-0002.avi", "--streams", "5")
    sample(folder / "archive" / "2024" / "tape-0003.avi", "--avix", "2")
    listing = sorted(str(p.relative_to(folder)) for p in (folder / "archive").rglob("*.avi"))
    (folder / "files.txt").write_text("".join(p + "\n" for p in listing))


def environment(source, build, scratch):
    prefix = scratch / "prefix"
    for component in ("libkelvara1", "libkelvara-dev"):
        subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix), "--component", component],
                       check=True, stdout=subprocess.DEVNULL)
    pc = next(prefix.rglob("kelvara.pc"))
    tools = scratch / "bin"
    tools.mkdir()
    # Debian's Python, which the module is built for, whatever python3 comes first on PATH.
    (tools / "python3").symlink_to("/usr/bin/python3")
    env = dict(os.environ)
    env.update({
        "PATH": os.pathsep.join([str(tools), str(build / "cli"), str(build / "samples"), env.get("PATH", "")]),
        "PYTHONPATH": str(build / "python"),
        "PYTHONDONTWRITEBYTECODE": "1",
        "PKG_CONFIG_PATH": str(pc.parent),
        "LD_LIBRARY_PATH": str(pc.parent.parent),
        "KELVARA_SOURCE": str(source),
    })
    return env


def run(block, folder, env):
    """None where the block ran as it should, else what went wrong."""
    if block.name and "." in block.name:
        (folder / block.name).write_text(block.text)
    kind = RUNNABLE.get(block.language)
    if kind == "shell":
        command = ["bash", "-e", "-o", "pipefail", "-c", block.text]
    elif kind == "python":
        # From a file, as a user runs a script: Dask's worker processes import the main module.
        script = folder / (block.name if block.name and block.name.endswith(".py") else "example.py")
        script.write_text(block.text)
        command = ["/usr/bin/python3", script.name]
    elif kind == "c":
        source = folder / (block.name or "example.c")
        source.write_text(block.text)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "kelvara"], env=env, check=True,
                               capture_output=True, text=True).stdout.split()
        command = ["cc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o",
                   str(source.with_suffix("")), str(source), *flags]
    try:
        done = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=300,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return "it ran for more than 300 s"
    if VERBOSE:
        print(f"=== {block.where()} ({block.language}): status {done.returncode}\n{done.stdout}{done.stderr}")
    if done.returncode != 0:
        return f"it ended with status {done.returncode}\n--- stdout\n{done.stdout}--- stderr\n{done.stderr}"
    return None


VERBOSE = "-v" in sys.argv[1:]


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "-v"]
    source, build = pathlib.Path(arguments[0]).resolve(), pathlib.Path(arguments[1]).resolve()
    documents = [source / "README.md", source / "CONTRIBUTING.md", *sorted((source / "docs").glob("*.md"))]
    failures, ran, skipped = [], 0, 0
    with tempfile.TemporaryDirectory(prefix="kelvara-examples-") as scratch:
        scratch = pathlib.Path(scratch)
        env = environment(source, build, scratch)
        for document in documents:
            if not document.exists():
                continue
            shown = str(document.relative_to(source))
            blocks = blocks_of(document, shown)
            folder = scratch / shown.replace("/", "_")
            folder.mkdir()
            prepare(folder, build)
            for block in blocks:
                if block.not_run is not None:
                    if not block.not_run:
                        failures.append(f"{block.where()}: 'not run' needs a reason")
                    skipped += 1
                    if block.name and "." in block.name:
                        (folder / block.name).write_text(block.text)
                    continue
                if block.language not in RUNNABLE:
                    if block.name and "." in block.name:
                        (folder / block.name).write_text(block.text)
                    continue
                problem = run(block, folder, env)
                ran += 1
                if problem:
                    failures.append(f"{block.where()}: the {block.language} example failed: {problem}\n"
                                    f"--- the example\n{block.text}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"examples: {ran} run, {skipped} marked not runnable, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
