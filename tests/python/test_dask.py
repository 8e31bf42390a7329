"""The README's Dask scan, on a LocalCluster of two worker processes, against kelvara-report
--json-lines over the same list."""

import json
import os

import dask.bag
import distributed
import pytest

import kelvara
from conftest import run_report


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
    # As the README: one task per file, each answered by a worker process.
    paths = listing.read_text().splitlines()
    futures = client.map(lambda path: (os.getpid(), kelvara.inspect(path).facts), paths)
    answers = client.gather(futures)
    assert sorted((facts for _, facts in answers), key=lambda facts: facts["path"]) == expected
    workers = {pid for pid, _ in answers}
    assert os.getpid() not in workers
    assert len(client.scheduler_info()["workers"]) == 2


def test_a_bag_writes_json_lines_like_kelvara_report(client, file_list, tmp_path):
    listing, expected = file_list
    paths = listing.read_text().splitlines()
    bag = dask.bag.from_sequence(paths, npartitions=4).map(lambda path: json.dumps(kelvara.inspect(path).facts))
    bag.to_textfiles(str(tmp_path / "scan-*.jsonl"))
    lines = [line for name in sorted(os.listdir(tmp_path)) if name.startswith("scan-")
             for line in (tmp_path / name).read_text().splitlines()]
    assert sorted((json.loads(line) for line in lines), key=lambda facts: facts["path"]) == expected
