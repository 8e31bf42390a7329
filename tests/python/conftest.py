"""Sample files made by make-sample-avi, and kelvara-report's answers for them.

ctest passes KELVARA_REPORT and KELVARA_MAKE_SAMPLE, and puts the built module on PYTHONPATH.
"""

import json
import os
import subprocess

import pytest

REPORT = os.environ.get("KELVARA_REPORT", "kelvara-report")
MAKE_SAMPLE = os.environ.get("KELVARA_MAKE_SAMPLE", "make-sample-avi")

# The sample files that every form of input must answer for exactly as kelvara-report does.
SAMPLE_ARGS = {
    "two.avi": [],
    "one.avi": ["--streams", "1"],
    "five.avi": ["--streams", "5"],
    "avix.avi": ["--avix", "2"],
    "payload.avi": ["--payload", "5000"],
}


def run_report(*args):
    return subprocess.run([REPORT, *args], capture_output=True)


def report_json(path):
    """kelvara-report --json for one file: (exit status, the object)."""
    run = run_report("--json", path)
    return run.returncode, json.loads(run.stdout)


@pytest.fixture(scope="session")
def samples(tmp_path_factory):
    """{name: path} of the OK samples."""
    folder = tmp_path_factory.mktemp("samples")
    paths = {}
    for name, args in SAMPLE_ARGS.items():
        path = folder / name
        subprocess.run([MAKE_SAMPLE, *args, str(path)], check=True)
        paths[name] = str(path)
    return paths


@pytest.fixture(scope="session")
def outcome_files(samples, tmp_path_factory):
    """{outcome name: path} of a file for each outcome."""
    folder = tmp_path_factory.mktemp("outcomes")
    two = open(samples["two.avi"], "rb").read()
    (folder / "text.avi").write_bytes(b"not an AVI file, only text\n" * 4)
    (folder / "cut.avi").write_bytes(two[:64])
    # The main header's chunk size, read as signed, points before the file's start.
    seek = bytearray(two)
    seek[28:32] = (0xFFFFFC18).to_bytes(4, "little")
    (folder / "seek.avi").write_bytes(seek)
    return {
        "OK": samples["two.avi"],
        "CANT_OPEN": str(folder / "missing.avi"),
        "NOT_AVI": str(folder / "text.avi"),
        "CORRUPTED": str(folder / "cut.avi"),
        "READ_ERROR": str(folder / "seek.avi"),
    }
