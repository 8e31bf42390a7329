#!/usr/bin/python3
"""The reference pages agree with the program: docs/json.md's key table is the one made from the
schema, its sample object is what kelvara-report prints for the sample, its CSV columns are the
program's header rows, and docs/findings.md has a section for every finding code the code can
give, and none besides.

Usage: CheckReference.py SOURCE_DIR KELVARA_REPORT MAKE_SAMPLE_AVI
"""

import json
import pathlib
import re
import subprocess
import sys
import tempfile

source = pathlib.Path(sys.argv[1]).resolve()
report, make_sample = (str(pathlib.Path(arg).resolve()) for arg in sys.argv[2:4])
problems = []


def check(condition, problem):
    if not condition:
        problems.append(problem)


json_md = (source / "docs" / "json.md").read_text(encoding="utf-8")

# The key table, as the generator makes it from the schema.
made = subprocess.run(["/usr/bin/python3", str(source / "scripts" / "docs-json-keys.py"),
                       str(source / "data" / "kelvara-report.schema.json")],
                      capture_output=True, text=True, check=True).stdout
written = re.search(r"<!-- keys: [^>]*-->\n(.*?)<!-- end of keys -->", json_md, re.S)
check(written is not None, "docs/json.md: no key table between '<!-- keys:' and '<!-- end of keys -->'")
if written:
    check(written.group(1) == made, "docs/json.md: the key table differs from what scripts/docs-json-keys.py "
          "makes from the schema; run it and paste its output")

with tempfile.TemporaryDirectory(prefix="kelvara-reference-") as folder:
    subprocess.run([make_sample, "clip.avi"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    policy = pathlib.Path(folder) / "any.toml"
    policy.write_text('name = "any"\n[[rule]]\nname = "r"\napplies = "file"\nfield = "code"\nequals = "ok"\n')

    def run(*args):
        return subprocess.run([report, *args], cwd=folder, capture_output=True, text=True)

    # The sample object, exactly as the program prints it.
    sample = re.search(r"<!-- example: sample-object -->\n```json\n(.*?)```\n", json_md, re.S)
    check(sample is not None, "docs/json.md: no sample object after '<!-- example: sample-object -->'")
    if sample:
        printed = run("--json", "clip.avi").stdout
        check(json.loads(sample.group(1)) == json.loads(printed),
              f"docs/json.md: the sample object is not what kelvara-report --json clip.avi prints:\n{printed}")

    # The CSV columns, in the program's order, with and without the options that add some.
    rows = re.findall(r"^\| `(\w+)` \| (always|`--\w+`) \|", json_md, re.M)
    check(rows, "docs/json.md: no CSV column table")
    base = [name for name, when in rows if when == "always"]
    for option, extra in ((None, []), ("--decoders", None), ("--policy", None)):
        args = ["--csv", "clip.avi"]
        if option == "--decoders":
            args.insert(0, option)
        if option == "--policy":
            args[:0] = ["--policy", str(policy)]
        documented = base + [name for name, when in rows if when == f"`{option}`"] if option else base
        header = run(*args).stdout.splitlines()[0].split(",")
        check(header == documented, f"docs/json.md: the CSV columns{' with ' + option if option else ''} are "
              f"{','.join(header)}, the page lists {','.join(documented)}")

# Every finding code the code gives, and the schema's list of them.
codes = set(re.findall(r'case FindingCode::\w+: return "([a-z0-9-]+)";',
                       (source / "facts" / "Findings.cpp").read_text()))
codes |= set(re.findall(r'findings\.emplace_back\("([a-z0-9-]+)"',
                        (source / "inspection" / "FileOutcome.cpp").read_text()))
schema = json.loads((source / "data" / "kelvara-report.schema.json").read_text())
enum = set(schema["properties"]["findings"]["items"]["properties"]["code"]["enum"])
check(codes == enum, f"the schema's finding codes {sorted(enum)} differ from the code's {sorted(codes)}")
documented = set(re.findall(r"^## `([a-z0-9-]+)`$", (source / "docs" / "findings.md").read_text(), re.M))
check(codes and documented == codes, f"docs/findings.md: missing {sorted(codes - documented)}, "
      f"not in the code {sorted(documented - codes)}")

# docs/architecture.md: its folder table names the source tree's folders, and its include table
# holds: no folder includes another that its row does not name, and the core includes no Qt.
architecture = (source / "docs" / "architecture.md").read_text(encoding="utf-8")
layout = architecture[architecture.index("## The folders"):architecture.index("## From a file")]
named = set(re.findall(r"^\| `([\w.-]+)/` \|", layout, re.M))
# The source tree's folders, without hidden ones and build folders (build, build-asan, ...).
folders = {p.name for p in source.iterdir() if p.is_dir() and not p.name.startswith((".", "build"))}
check(named == folders, f"docs/architecture.md: the folder table names {sorted(named - folders)} that do not "
      f"exist, and lacks {sorted(folders - named)}")
rules = dict(re.findall(r"^  \| `([\w-]+)/` \| (.*) \|$", architecture, re.M))
check(rules, "docs/architecture.md: no include table")
core = ["platform", "reader", "codecs", "report", "facts", "inspection", "policy", "decoders"]
for folder, allowed_text in rules.items():
    allowed = set(re.findall(r"`([\w-]+)/`", allowed_text)) | {folder}
    for file in sorted((source / folder).rglob("*")):
        if file.suffix not in (".h", ".cpp", ".c", ".in"):
            continue
        path = file.relative_to(source)
        text = file.read_text(encoding="utf-8", errors="replace")
        for included in re.findall(r'^#include "([\w-]+)/', text, re.M):
            check(included in allowed or included not in folders,
                  f"{path} includes {included}/, which docs/architecture.md does not allow for {folder}/")
        if folder in core:
            check(not re.search(r"^#include <Q", text, re.M), f"{path} is in the core but includes Qt")

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
