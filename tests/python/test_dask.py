"""The Dask scan of docs/python.md, and a map of chunks on a LocalCluster of two worker processes, against
kelvara-report --json-lines over the same list."""

import json
import os
import pathlib
import subprocess
import sys

import distributed
import pytest

import kelvara
from conftest import run_report

# The documented scan batches files with kelvara.scan; without it there is nothing to run.
pytestmark = pytest.mark.skipif(not hasattr(kelvara, "scan"), reason="kelvara.scan is not built")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=":0") as cluster, \
            distributed.Client(cluster) as client:
        yield client


@pytest.fixture
def file_list(samples, outcome_files, tmp_path):
    paths = sorted(set(samples.values()) | set(outcome_files.values()))
    listing = tmp_path / "files.txt"
    listing.write_text("".join(path + "\n" for path in paths))
    run = run_report("--json-lines", "--files-from", str(listing))
    assert run.returncode == 4  # the highest outcome among the files
    expected = sorted((json.loads(line) for line in run.stdout.decode().splitlines()),
                      key=lambda facts: facts["path"])
    assert len(expected) == len(paths)
    return listing, expected


def test_client_map_gives_what_kelvara_report_gives(client, file_list):
    listing, expected = file_list
    # As docs/python.md does, one task a chunk, in chunks small enough that both workers get some.
    paths = listing.read_text().splitlines()
    chunks = [paths[i:i + 3] for i in range(0, len(paths), 3)]
    futures = client.map(lambda chunk: [(os.getpid(), r.facts) for r in kelvara.scan(chunk, jobs=1)], chunks)
    answers = [answer for part in client.gather(futures) for answer in part]
    assert sorted((facts for _, facts in answers), key=lambda facts: facts["path"]) == expected
    workers = {pid for pid, _ in answers}
    assert os.getpid() not in workers
    assert len(client.scheduler_info()["workers"]) == 2


def doc_block(marker):
    """The code block that docs/python.md's comment `<!-- example: marker` names."""
    text = (pathlib.Path(__file__).parents[2] / "docs" / "python.md").read_text()
    after = text[text.index(f"<!-- example: {marker}"):]
    start = after.index("```python\n") + len("```python\n")
    return after[start:after.index("```\n", start)]


def test_the_documented_example_writes_what_kelvara_report_writes(file_list, tmp_path):
    listing, expected = file_list
    folder = tmp_path / "run"
    folder.mkdir()
    (folder / "files.txt").write_text(listing.read_text())
    (folder / "scan.py").write_text(doc_block("dask-example"))
    run = subprocess.run([sys.executable, "scan.py"], cwd=folder, capture_output=True, text=True,
                         timeout=240)
    assert run.returncode == 0, run.stderr
    assert "streamCount" in run.stdout  # the DataFrame's header

    def sorted_lines(names):
        # As `cat` joins them: a file without its last newline would glue two objects together.
        texts = [(folder / name).read_text() for name in names]
        assert all(text.endswith("\n") for text in texts)
        return sorted((json.loads(line) for line in "".join(texts).splitlines()),
                      key=lambda facts: facts["path"])

    assert sorted_lines(["scan.jsonl"]) == expected
    bag_files = sorted(name for name in os.listdir(folder) if name.startswith("bag-"))
    assert bag_files  # written by the partitions, one file each
    assert sorted_lines(bag_files) == expected


def test_the_documented_s3_example_writes_what_kelvara_report_writes(s3_store, tmp_path):
    run = run_report("--json-lines", "-r", "s3://media/clips/")
    assert run.returncode == 0, run.stderr
    expected = [json.loads(line) for line in run.stdout.decode().splitlines()]
    assert len(expected) == 5
    (tmp_path / "scan.py").write_text(doc_block("dask-s3-example"))
    done = subprocess.run([sys.executable, "scan.py"], cwd=tmp_path, capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, done.stderr
    text = (tmp_path / "s3-scan.jsonl").read_text()
    assert [json.loads(line) for line in text.splitlines()] == expected
