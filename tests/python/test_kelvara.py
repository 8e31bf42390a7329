"""kelvara.inspect against kelvara-report, for each form of input, each outcome, failing file
objects and threads."""

import base64
import concurrent.futures
import csv
import errno
import io
import itertools
import json
import mmap
import os
import pathlib
import subprocess
import tarfile
import zipfile

import pytest

import kelvara
from conftest import REPORT, report_json, run_report

# What only a path can give: the memory and file-object forms have no path of their own.
PATH_KEYS = {"path", "pathBytes"}


def without_path(facts, path):
    """The facts less the path, which the reason names too."""
    facts = {key: value for key, value in facts.items() if key not in PATH_KEYS}
    if facts.get("reason"):
        facts["reason"] = facts["reason"].replace(f"'{path}'", "''")
    return facts


def check_like_report(result, path, same_path=True):
    status, expected = report_json(path)
    assert result.outcome == status
    if same_path:
        assert result.facts == expected
    else:
        assert without_path(result.facts, "") == without_path(expected, path)
    if result.outcome == kelvara.Outcome.OK:
        assert result.message is None
        assert result.report == run_report(path).stdout.decode()
    else:
        assert result.report is None
        assert result.message == expected["outcome"]
        assert result.reason == result.facts["reason"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ReadOnlyFile(io.RawIOBase):
    """A file object with seek and read but no readinto of its own, as some fsspec files are."""

    def __init__(self, data):
        self._data, self._at = data, 0

    def seek(self, offset, whence=io.SEEK_SET):
        self._at = {io.SEEK_SET: 0, io.SEEK_CUR: self._at, io.SEEK_END: len(self._data)}[whence] + offset
        return self._at

    def read(self, size=-1):
        end = len(self._data) if size < 0 else self._at + size
        chunk = self._data[self._at:end]
        self._at += len(chunk)
        return chunk

    readinto = None

    def seekable(self):
        return True


@pytest.mark.parametrize("form", ["str", "bytes path", "PathLike", "bytes data", "bytearray", "mmap",
                                  "open()", "read() only", "zip stored", "zip deflated",
                                  "tar member"])
def test_every_form_answers_as_kelvara_report(samples, tmp_path, form):
    for name, path in samples.items():
        if form == "str":
            check_like_report(kelvara.inspect(path), path)
        elif form == "bytes path":
            check_like_report(kelvara.inspect(os.fsencode(path)), path)
        elif form == "PathLike":
            check_like_report(kelvara.inspect(pathlib.Path(path)), path)
        elif form == "bytes data":
            check_like_report(kelvara.inspect(memoryview(read(path))), path, same_path=False)
        elif form == "bytearray":
            check_like_report(kelvara.inspect(bytearray(read(path))), path, same_path=False)
        elif form == "mmap":
            with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
                check_like_report(kelvara.inspect(m), path, same_path=False)
        elif form == "open()":
            with open(path, "rb") as f:
                check_like_report(kelvara.inspect(f), path, same_path=False)
        elif form == "read() only":
            check_like_report(kelvara.inspect(ReadOnlyFile(read(path))), path, same_path=False)
        elif form == "tar member":
            archive = tmp_path / f"{name}.tar"
            with tarfile.open(archive, "w") as t:
                t.add(path, "clips/" + name)
            with tarfile.open(archive) as t, t.extractfile("clips/" + name) as member:
                check_like_report(kelvara.inspect(member), path, same_path=False)
        else:
            archive = tmp_path / f"{name}.zip"
            method = zipfile.ZIP_STORED if form == "zip stored" else zipfile.ZIP_DEFLATED
            with zipfile.ZipFile(archive, "w", method) as z:
                z.write(path, "clips/" + name)
            with zipfile.ZipFile(archive) as z, z.open("clips/" + name) as member:
                check_like_report(kelvara.inspect(member), path, same_path=False)


def test_a_path_that_is_not_utf8(samples, tmp_path):
    latin1 = os.path.join(os.fsencode(tmp_path), b"caf\xe9.avi")
    with open(latin1, "wb") as f:
        f.write(read(samples["two.avi"]))
    result = kelvara.inspect(latin1)
    assert result.outcome == kelvara.Outcome.OK
    assert result.facts == report_json(latin1)[1]


@pytest.mark.parametrize("name", [o.name for o in kelvara.Outcome])
def test_each_outcome_is_a_value(outcome_files, name):
    path = outcome_files[name]
    result = kelvara.inspect(path)
    assert result.outcome is kelvara.Outcome[name]
    assert int(result.outcome) == report_json(path)[0]
    check_like_report(result, path)
    if name != "CANT_OPEN":  # the same bytes from memory give the same outcome
        assert kelvara.inspect(memoryview(read(path))).outcome is kelvara.Outcome[name]


def test_outcome_values_are_the_exit_statuses():
    assert [(o.name, int(o)) for o in kelvara.Outcome] == [
        ("OK", 0), ("CANT_OPEN", 1), ("NOT_AVI", 2), ("CORRUPTED", 3), ("READ_ERROR", 4)]


def test_a_folder_and_a_fifo_are_not_opened(tmp_path):
    fifo = tmp_path / "pipe.avi"
    os.mkfifo(fifo)
    # Opening a FIFO for reading would wait for a writer: the test would hang, not fail.
    for path in (tmp_path, fifo):
        assert kelvara.inspect(path).outcome is kelvara.Outcome.CANT_OPEN


class FailingFile(io.RawIOBase):
    """Reads the data until offset `fail_at`, then raises `error`."""

    def __init__(self, data, fail_at, error, method):
        self._data, self._at, self._fail_at, self._error = data, 0, fail_at, error
        self.failed = self.after_failure = 0
        if method == "read":
            self.readinto = None

    def seekable(self):
        return True

    def seek(self, offset, whence=io.SEEK_SET):
        self._at = {io.SEEK_SET: 0, io.SEEK_CUR: self._at, io.SEEK_END: len(self._data)}[whence] + offset
        return self._at

    def _take(self, size):
        self.after_failure += self.failed
        if self._at + size > self._fail_at:
            self.failed = 1
            raise self._error
        chunk = self._data[self._at:self._at + size]
        self._at += len(chunk)
        return chunk

    def read(self, size=-1):
        return self._take(size)

    def readinto(self, buffer):
        chunk = self._take(len(buffer))
        buffer[:len(chunk)] = chunk
        return len(chunk)


@pytest.mark.parametrize("method", ["readinto", "read"])
@pytest.mark.parametrize("fail_at", [0, 100])
def test_an_error_raised_by_the_file_object_propagates(samples, method, fail_at):
    error = OSError(errno.EIO, "the disk went away")
    f = FailingFile(read(samples["two.avi"]), fail_at, error, method)
    with pytest.raises(OSError) as raised:
        kelvara.inspect(f)
    assert raised.value is error
    # The walk stops at the first error: no read is tried after it.
    assert f.failed and f.after_failure == 0


def test_a_file_object_that_gives_more_than_asked_is_an_error(samples):
    class Liar(ReadOnlyFile):
        def read(self, size=-1):
            return b"\0" * (size + 1)

    with pytest.raises(ValueError, match="gave"):
        kelvara.inspect(Liar(read(samples["two.avi"])))


@pytest.mark.parametrize("wrong", [42, None, 1.5, ["a.avi"], io.StringIO("RIFF"), object()])
def test_a_wrong_type_is_a_type_error(wrong):
    with pytest.raises(TypeError):
        kelvara.inspect(wrong)


def test_threads_get_every_answer_right(samples, outcome_files):
    paths = list(samples.values()) + list(outcome_files.values())
    expected = {path: report_json(path) for path in paths}
    datas = {path: read(path) for path in paths if os.path.exists(path)}

    def one(task):
        form, path = task
        if form == "path":
            result = kelvara.inspect(path)
        elif form == "data":
            result = kelvara.inspect(memoryview(datas[path]))
        else:
            with open(path, "rb") as f:
                result = kelvara.inspect(f)
        return task, result.outcome, result.facts

    # One result read by many threads at once: its JSON is laid out once, and all see the same.
    shared = kelvara.inspect(samples["five.avi"])
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        assert all(facts == expected[samples["five.avi"]][1] for facts in pool.map(lambda _: shared.facts, range(64)))

    tasks = [(form, path) for _ in range(20) for path in paths for form in ("path", "data", "file")
             if form == "path" or path in datas]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        for (form, path), outcome, facts in pool.map(one, tasks):
            status, want = expected[path]
            assert outcome == status, (form, path)
            if form == "path":
                assert facts == want, path
            else:
                assert without_path(facts, "") == without_path(want, path), (form, path)


def test_version_and_help():
    run = subprocess.run([REPORT, "--version"], capture_output=True, text=True)
    assert run.stdout.strip() == "kelvara-report " + kelvara.__version__
    assert "binary file object" in kelvara.inspect.__doc__
    assert kelvara.Inspection.__doc__ and kelvara.Outcome.__doc__
    stub = pathlib.Path(kelvara.__file__).with_suffix(".pyi")
    assert "def inspect" in stub.read_text()
    assert (stub.parent / "py.typed").exists()


def test_a_file_object_that_ends_before_its_size_is_a_read_error(samples):
    class Short(ReadOnlyFile):
        def seek(self, offset, whence=io.SEEK_SET):
            at = super().seek(offset, whence)
            return at + 1000 if whence == io.SEEK_END else at

    data = read(samples["two.avi"])
    result = kelvara.inspect(Short(data[:200]))
    assert result.outcome is kelvara.Outcome.READ_ERROR
    assert result.report is None


# --- Typed streams, scan, table and to_pandas ---

def expected_stream(entry):
    """A Stream's values as the JSON entry of the same stream gives them."""
    video = entry["kind"] == "video"
    header = entry["streamHeader"] or {}
    wave = entry.get("waveFormat") or {}
    return {
        "kind": entry["kind"], "number": entry["number"], "handler": header.get("handler"),
        "codec_tag": (entry.get("bitmapHeader") or {}).get("compression") if video else wave.get("formatTag"),
        "codec_name": entry["compression"], "codec_company": entry["company"], "catalogue": entry["catalogue"],
        "width": entry.get("frameWidth"), "height": entry.get("frameHeight"),
        "rate": header.get("rate"), "scale": header.get("scale"), "fps": entry.get("frameRate"),
        "sample_rate": entry.get("samplingRate"), "channels": entry.get("channels"),
        "bits_per_sample": wave.get("bitsPerSample") or None, "seconds": entry["durationSeconds"],
        "bit_rate": entry.get("bitRate"), "name": entry["name"],
        "format_id": (entry["format"] or {}).get("id"), "format_name": (entry["format"] or {}).get("name"),
        "bitmap_width": (entry["bitmapHeader"] or {}).get("width"),
        "bitmap_height": (entry["bitmapHeader"] or {}).get("height"),
    }


def test_streams_and_file_values_agree_with_the_facts(samples, outcome_files):
    for path in list(samples.values()) + list(outcome_files.values()):
        result = kelvara.inspect(path)
        facts = result.facts
        entries = facts.get("streams", [])
        assert len(result.streams) == len(entries), path
        for stream, entry in zip(result.streams, entries):
            assert isinstance(stream, kelvara.Stream)
            assert {name: getattr(stream, name) for name in expected_stream(entry)} == expected_stream(entry), path
        assert result.path == path
        assert repr(result).startswith(f"<kelvara.Inspection {path!r} {result.outcome.name}")
        assert result.findings == [(f["code"], f["message"]) for f in facts["findings"] or []]
        assert [(f.id, f.text) for f in result.findings] == result.findings
        seconds = [e["durationSeconds"] for e in entries if e["durationSeconds"] is not None]
        assert result.seconds == facts.get("durationSeconds", max(seconds) if seconds else None)
    # five.avi's bitmap headers give 0x0 where the report shows the main header's size.
    five = kelvara.inspect(samples["five.avi"])
    assert {f.id for f in five.findings} == {"frame-size-mismatch"}
    stream = five.streams[0]
    with pytest.raises(AttributeError):
        stream.fsp
    with pytest.raises(AttributeError):
        stream.kind = "audio"
    with pytest.raises(AttributeError):
        five.outcome = kelvara.Outcome.NOT_AVI


def test_outcome_is_the_librarys():
    from kelvara import _kelvara
    assert [(o.name, int(o)) for o in kelvara.Outcome] == [
        (name, getattr(_kelvara, name)) for name in ("OK", "CANT_OPEN", "NOT_AVI", "CORRUPTED", "READ_ERROR")]


def test_only_public_names_show():
    assert dir(kelvara) == sorted(kelvara.__all__)
    assert {"Stream", "Finding", "inspect", "scan", "table", "to_pandas"} <= set(dir(kelvara))
    stub = pathlib.Path(kelvara.__file__).with_suffix(".pyi").read_text()
    for name in kelvara.__all__:
        assert name in stub, name


def test_facts_false_skips_the_depth_walk(samples, tmp_path):
    big = tmp_path / "long.avi"
    subprocess.run([os.environ.get("KELVARA_MAKE_SAMPLE", "make-sample-avi"), "--payload", "200000", str(big)],
                   check=True)

    class Reach(ReadOnlyFile):  # the furthest byte asked for
        furthest = 0

        def read(self, size=-1):
            Reach.furthest = max(Reach.furthest, self._at + size)
            return super().read(size)

    reaches = {}
    for facts in (True, False):
        Reach.furthest = 0
        reaches[facts] = (kelvara.inspect(Reach(read(big)), facts=facts), Reach.furthest)
    (full, full_reach), (bare, bare_reach) = reaches[True], reaches[False]
    # Without facts nothing past the header lists is read: not the index at the end.
    assert bare_reach < 100_000 < full_reach
    assert bare.outcome is kelvara.Outcome.OK and bare.report == full.report
    # The streams come from the header lists; what only the depth walk reads stays null.
    assert [s.codec_name for s in bare.streams] == [s.codec_name for s in full.streams]
    assert bare.facts["index"] is None and bare.facts["findings"] is None and bare.findings == []
    assert [tuple(s)[:-1] for s in full.streams] == [tuple(s)[:-1] for s in bare.streams]
    assert [s.name for s in bare.streams] == [None, None] != [s.name for s in full.streams]


def make_folder(samples, root):
    """A folder tree as -r walks it: sub-folders, upper-case names, other files and a link to a folder."""
    (root / "b").mkdir(parents=True)
    (root / "a").mkdir()
    two = read(samples["two.avi"])
    for name in ("b/z.avi", "b/A.AVI", "a/m.Avi", "c.avi", "B.avi", "notes.txt", "clip.avi.bak"):
        (root / name).write_bytes(two)
    (root / "link").symlink_to(root / "a")
    return root


def test_scan_walks_a_folder_as_dash_r_does(samples, tmp_path):
    root = make_folder(samples, tmp_path / "tree")
    run = run_report("-r", "--json-lines", str(root))
    expected = [json.loads(line)["path"] for line in run.stdout.decode().splitlines()]
    assert len(expected) == 5
    for jobs in (1, 2, 3):
        assert [r.path for r in kelvara.scan(root, jobs=jobs)] == expected
        assert [r.path for r in kelvara.scan(str(root), jobs=jobs)] == expected
        # A folder among other sources is walked in its place.
        one, two = samples["one.avi"], samples["two.avi"]
        assert [r.path for r in kelvara.scan([one, root, two], jobs=jobs)] == [one, *expected, two]


def test_scan_keeps_order_and_answers_every_source(samples, outcome_files):
    data = read(samples["five.avi"])
    failing = FailingFile(read(samples["two.avi"]), 100, OSError(errno.EIO, "gone"), "readinto")
    class NoSeek(io.RawIOBase):  # says it seeks, then fails to
        def seekable(self):
            return True

        def tell(self):
            raise OSError(errno.ESPIPE, "Illegal seek")

    sources = [samples["one.avi"], memoryview(data), outcome_files["CANT_OPEN"], failing, io.BytesIO(data),
               NoSeek(), outcome_files["NOT_AVI"]]
    results = list(kelvara.scan(sources, jobs=2))
    assert [r.outcome.name for r in results] == ["OK", "OK", "CANT_OPEN", "READ_ERROR", "OK", "READ_ERROR", "NOT_AVI"]
    # The reason names what the file object raised, in the facts too.
    assert results[3].reason.endswith(": OSError: [Errno 5] gone") and results[3].facts["reason"] == results[3].reason
    assert results[5].reason.endswith(": OSError: [Errno 29] Illegal seek")
    assert results[0].facts == report_json(samples["one.avi"])[1]
    assert results[1].streams == results[4].streams == kelvara.inspect(samples["five.avi"]).streams
    # Lazy: an endless input is answered as it goes.
    endless = itertools.islice(kelvara.scan(itertools.repeat(samples["two.avi"]), jobs=2), 50)
    assert sum(r.outcome is kelvara.Outcome.OK for r in endless) == 50
    with pytest.raises(ValueError):
        next(kelvara.scan([], jobs=0))


def cell(value):
    """A table value as kelvara-report --csv writes the cell."""
    if value is None:
        return ""
    return json.dumps(value) if isinstance(value, float) else str(value)


def test_table_and_to_pandas_give_the_cells_of_csv(samples, outcome_files, tmp_path):
    latin1 = os.path.join(os.fsencode(tmp_path), b"caf\xe9.avi")
    with open(latin1, "wb") as f:
        f.write(read(samples["five.avi"]))
    paths = [os.fsencode(p) for p in list(samples.values()) + list(outcome_files.values())] + [latin1]
    run = subprocess.run([REPORT, "--csv", *paths], capture_output=True)
    csv_rows = list(csv.reader(io.StringIO(run.stdout.decode())))
    header, csv_rows = csv_rows[0], csv_rows[1:]
    rows = kelvara.table(paths, jobs=2)
    columns = list(rows[0])
    # kelvara-report's CSV is growing to these columns, in this order: until it has them all, the
    # cells of the columns it has are compared, and the rest wait for it.
    assert columns[:len(header)] == header
    waiting = columns[len(header):]
    assert set(waiting) <= {"reason", "fileSize", "handler", "codecTag", "streamSeconds", "bitmapWidth",
                            "bitmapHeight", "findings", "pathBytes"}
    assert len(rows) == len(csv_rows) == sum(max(1, len(kelvara.inspect(p).streams)) for p in paths)
    for row, csv_row in zip(rows, csv_rows):
        assert [cell(row[name]) for name in header] == csv_row
    # The columns still to come, against the JSON meanwhile.
    five = [row for row in rows if row["path"] == samples["five.avi"]]
    assert [(r["bitmapWidth"], r["frameWidth"]) for r in five if r["kind"] == "video"] == [(0, 320)] * 3
    assert five[0]["findings"] == "frame-size-mismatch;frame-size-mismatch;frame-size-mismatch"
    assert [(r["handler"], r["codecTag"]) for r in five[:2]] == [("DIV3", "DIV3"), ("\\x00\\x00\\x00\\x00", "0x0001")]
    named = [row for row in rows if row["pathBytes"]]
    assert len(named) == 5 and {r["pathBytes"] for r in named} == {base64.b64encode(latin1).decode()}
    assert {r["path"] for r in named} == {os.fsdecode(latin1).replace("\udce9", "\u00e9")}

    import pandas
    frame = kelvara.to_pandas(paths, jobs=2)
    assert list(frame.columns) == columns and len(frame) == len(rows)
    assert str(frame["kind"].dtype) == str(frame["code"].dtype) == "category"
    assert {str(frame[c].dtype) for c in ("status", "streamCount", "frameWidth", "fileSize", "bitmapWidth")} == {"Int64"}
    assert {str(frame[c].dtype) for c in ("durationSeconds", "frameRate", "streamSeconds")} == {"Float64"}
    assert str(frame["path"].dtype) == "string"
    for index, row in enumerate(rows):
        assert {k: (None if pandas.isna(v) else v) for k, v in frame.iloc[index].items()} == row


class Spy:
    """Records each call of a file object's seek and the bytes it gives, and passes them on."""

    def __init__(self, member):
        self.seeks, self.given = [], 0
        seek, read = member.seek, member.read

        def spy_seek(offset, whence=io.SEEK_SET):
            self.seeks.append(whence)
            return seek(offset, whence)

        def spy_read(size=-1):
            chunk = read(size)
            self.given += len(chunk)
            return chunk

        member.seek, member.read = spy_seek, spy_read


@pytest.mark.parametrize("archive", ["zip", "tar"])
def test_members_are_sized_without_a_seek_to_their_end(samples, tmp_path, archive):
    path = samples["payload.avi"]
    if archive == "zip":
        with zipfile.ZipFile(tmp_path / "a.zip", "w", zipfile.ZIP_DEFLATED) as z:
            z.write(path, "clip.avi")
        opened = zipfile.ZipFile(tmp_path / "a.zip")
        member = opened.open("clip.avi")
    else:
        with tarfile.open(tmp_path / "a.tar", "w") as t:
            t.add(path, "clip.avi")
        opened = tarfile.open(tmp_path / "a.tar")
        member = opened.extractfile("clip.avi")
    with opened, member:
        member.read(7)
        spy = Spy(member)
        result = kelvara.inspect(member, facts=False)
        assert io.SEEK_END not in spy.seeks
        assert member.tell() == 7  # the caller's position, back
        assert spy.given < 4096  # the header, not the whole member
        assert result.report == run_report(path).stdout.decode()
        assert without_path(kelvara.inspect(member).facts, "") == without_path(report_json(path)[1], path)


def pipe_of(data):
    """A pipe's reading end, with a thread writing `data` into it: a file object that cannot seek."""
    read_end, write_end = os.pipe()

    def write():
        with open(write_end, "wb") as f:
            try:
                f.write(data)
            except BrokenPipeError:
                pass

    writer = concurrent.futures.ThreadPoolExecutor(1)
    writer.submit(write)
    writer.shutdown(wait=False)
    return open(read_end, "rb", buffering=0)


class ForwardOnly(io.RawIOBase):
    """A forward-only stream that counts what it gave."""

    def __init__(self, data):
        self._data, self._at = data, 0

    def readable(self):
        return True

    def readinto(self, buffer):
        chunk = self._data[self._at:self._at + len(buffer)]
        buffer[:len(chunk)] = chunk
        self._at += len(chunk)
        return len(chunk)


def test_a_file_object_that_cannot_seek_is_read_forward(samples, tmp_path):
    small = samples["two.avi"]
    with pipe_of(read(small)) as f:
        assert without_path(kelvara.inspect(f).facts, "") == without_path(report_json(small)[1], small)
    big = tmp_path / "big.avi"
    subprocess.run([os.environ.get("KELVARA_MAKE_SAMPLE", "make-sample-avi"), "--payload", str(6 << 20), str(big)],
                   check=True)
    expected = report_json(str(big))[1]
    with pipe_of(read(big)) as f:
        result = kelvara.inspect(f)
    assert result.report == run_report(str(big)).stdout.decode()
    # The index lies past what a forward-only read holds: that fact stays null, and says why.
    assert result.facts["factsIncomplete"] == "not-seekable" and expected.get("factsIncomplete") is None
    assert result.facts["index"]["idx1"] is None and expected["index"]["idx1"] is True
    assert result.facts["streams"] == expected["streams"]
    # With its size given, only the bytes the walk needs are read.
    stream = ForwardOnly(read(big))
    assert kelvara.inspect(stream, size=big.stat().st_size).report == result.report
    assert stream._at <= 4 << 20


def test_a_buffer_lent_to_readinto_may_be_kept(samples):
    class Keeper(io.BytesIO):
        kept = []

        def readinto(self, buffer):
            self.kept.append(memoryview(buffer))  # kept past the call, as a careless reader might
            return super().readinto(buffer)

    path = samples["two.avi"]
    with Keeper(read(path)) as f:
        result = kelvara.inspect(f)
    assert Keeper.kept and result.report == run_report(path).stdout.decode()
    for view in Keeper.kept:
        view[:4] = b"gone"  # our buffer, not the library's: nothing of the inspection changes
    assert result.report == run_report(path).stdout.decode()


POLICY = pathlib.Path(__file__).resolve().parents[2] / "data" / "policies" / "preservation.toml"


def test_a_policy_gives_kelvara_reports_verdict(samples, outcome_files, tmp_path):
    policy = kelvara.Policy.load(POLICY)
    paths = [str(path) for path in [*samples.values(), *outcome_files.values()]]
    lines = run_report("--json-lines", "--policy", str(POLICY), *paths).stdout.decode().splitlines()
    expected = [json.loads(line)["policy"] for line in lines]
    assert any(verdict and not verdict["passed"] for verdict in expected)
    assert any(verdict is None for verdict in expected)  # the files that could not be inspected
    for inspection, verdict in zip(kelvara.scan(paths, jobs=2, policy=policy), expected, strict=True):
        got = inspection.policy
        assert got == policy.check(kelvara.inspect(inspection.path))
        if verdict is None:
            assert got is None
            continue
        assert (got.name, got.passed) == (verdict["name"], verdict["passed"])
        assert [failure._asdict() for failure in got.failures] == verdict["failures"]
    assert next(kelvara.scan(paths[0])).policy is None

    broken = tmp_path / "broken.toml"
    broken.write_text('name = "x"\n[[rule]]\nname = "r"\napplies = "video"\nfield = "format.idd"\nequals = 1\n')
    with pytest.raises(ValueError, match=r"broken\.toml:5: rule 'r': unknown field 'format\.idd'"):
        kelvara.Policy.load(broken)


def test_addresses_answer_as_their_local_copies(samples, s3_store):
    for name, path in samples.items():
        local = kelvara.inspect(path)
        for address in (f"s3://media/clips/{name}", f"{s3_store}/media/clips/{name}"):
            remote = kelvara.inspect(address)
            assert remote.outcome is kelvara.Outcome.OK, remote.reason
            assert remote.path == address
            assert remote.report == local.report
            assert remote.json == local.json.replace(json.dumps(path)[1:-1], address)
    missing = kelvara.inspect("s3://media/clips/none.avi")
    assert missing.outcome is kelvara.Outcome.CANT_OPEN
    assert "NoSuchKey" in missing.reason


def test_scan_lists_an_s3_prefix_and_mixes_addresses_with_paths(samples, s3_store):
    listed = list(kelvara.list_objects("s3://media/clips/"))
    assert listed == [f"s3://media/clips/{name}" for name in sorted(samples)]
    answers = list(kelvara.scan("s3://media/clips/", jobs=4))
    assert [a.path for a in answers] == listed
    assert all(a.outcome is kelvara.Outcome.OK for a in answers)
    two = samples["two.avi"]
    mixed = list(kelvara.scan([two, "s3://media/clips/", "s3://media/clips/one.avi", two], jobs=2))
    assert [a.path for a in mixed] == [two, *listed, "s3://media/clips/one.avi", two]
    # Taking a few and leaving stops the listing's thread.
    taken = kelvara.list_objects("s3://media/clips/")
    assert next(taken) == listed[0]
    taken.close()
    with pytest.raises(OSError, match="NoSuchBucket"):
        list(kelvara.list_objects("s3://nosuchbucket/"))
