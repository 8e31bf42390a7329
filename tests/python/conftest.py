"""Sample files made by make-sample-avi, and kelvara-report's answers for them.

ctest passes KELVARA_REPORT and KELVARA_MAKE_SAMPLE, and puts the built module on PYTHONPATH.
"""

import json
import os
import pathlib
import shutil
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


@pytest.fixture(scope="session")
def s3_store(samples, tmp_path_factory):
    """s3rver behind the tests' signature check (tests/s3/S3TestServer.py), its bucket "media"
    holding the samples under clips/; the environment pointed at it with its keys."""
    upload = tmp_path_factory.mktemp("upload")
    (upload / "clips").mkdir()
    for name, path in samples.items():
        shutil.copy(path, upload / "clips" / name)
    (upload / "clips" / "notes.txt").write_text("not a video\n")
    data = tmp_path_factory.mktemp("store")
    server = subprocess.Popen(
        ["/usr/bin/python3", str(pathlib.Path(__file__).parent.parent / "s3" / "S3TestServer.py"),
         os.environ["KELVARA_S3RVER"], str(data), "media", str(upload), "--key", "S3RVER:S3RVER"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready = server.stdout.readline().split()
    assert ready[:1] == ["ready"], (data / "s3rver.log").read_text()
    settings = {"AWS_ENDPOINT_URL": f"http://127.0.0.1:{ready[1]}", "AWS_ACCESS_KEY_ID": "S3RVER",
                "AWS_SECRET_ACCESS_KEY": "S3RVER", "HOME": str(upload)}
    saved = {name: os.environ.get(name) for name in settings}
    os.environ.update(settings)
    yield f"http://127.0.0.1:{ready[2]}"
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value
    server.stdin.close()
    server.wait()
