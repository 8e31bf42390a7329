"""Read what is inside AVI files, from their headers alone.

>>> import kelvara
>>> r = kelvara.inspect("clip.avi")
>>> r.outcome, r.report, [s.codec_name for s in r.streams]
>>> for r in kelvara.scan("/archive"): ...
>>> kelvara.to_pandas("/archive")

The module wraps libkelvara: the same walk, report and facts as kelvara-report.
"""

import base64 as _base64
import codecs as _codecs
import collections as _collections
import concurrent.futures as _futures
import enum as _enum
import io as _io
import json as _json
import os as _os
import queue as _queue
import stat as _stat
import threading as _threading

from . import _kelvara

__all__ = ["Finding", "Inspection", "Outcome", "Policy", "PolicyFailure", "PolicyResult", "Stream", "inspect",
           "list_objects", "scan", "table", "to_pandas", "__version__"]

__version__ = _kelvara.version()

Stream = _kelvara.Stream
Finding = _kelvara.Finding


def _file_text_error(error):
    # As the core reads a text from a file: a byte that is no UTF-8 is Windows-1252, or Latin-1
    # where that code page has no character. One byte at a time, as the core goes.
    if not isinstance(error, UnicodeDecodeError):
        raise error
    byte = error.object[error.start]
    try:
        text = bytes([byte]).decode("cp1252") if 0x80 <= byte <= 0x9F else chr(byte)
    except UnicodeDecodeError:
        text = chr(byte)
    return text, error.start + 1


_codecs.register_error("kelvara.filetext", _file_text_error)


class Outcome(_enum.IntEnum):
    """What became of a file; the values are kelvara-report's exit statuses."""

    OK = 0
    CANT_OPEN = 1
    NOT_AVI = 2
    CORRUPTED = 3
    READ_ERROR = 4

    @property
    def code(self):
        """The JSON "code" and the CSV "code": ok, cant-open, not-avi, corrupted, read-error."""
        return self.name.lower().replace("_", "-")


# A forward-only file object is held from its start up to this many bytes: a file's header lists
# lie well within it, and no stream is ever held whole.
_FORWARD_CAP = 4 << 20


class Inspection(_kelvara.InspectionBase):
    """The answer for one file; made by inspect() and scan(), its values fixed.

    outcome -- an Outcome; a file that is not an AVI or is corrupted is an outcome, not an error
    message -- the outcome's message, None for Outcome.OK
    reason -- what lies behind the message (the system's words for a failed open), or None
    report -- the plain-text report as kelvara-report prints it, None unless Outcome.OK
    path -- the path as given (str), None for data and file objects
    streams -- a list of Stream, one per video and audio stream; empty unless Outcome.OK
    seconds -- the file's running time, the longest stream's exact seconds; None where unknown
    findings -- a list of Finding (id, text): what the header facts contradict; empty with facts=False
    facts -- a dict: the JSON object of kelvara-report --json, facts and findings included
    json -- the same as text
    policy -- the PolicyResult of scan(..., policy=...), else None
    """

    __slots__ = ()

    @property
    def policy(self):
        """The PolicyResult that scan(..., policy=...) attached, or None."""
        return self._policy

    @property
    def reason(self):
        """What lies behind the message (the system's words for a failed open, the exception that
        a file object raised in scan()), or None."""
        error = self._error
        if error is None:
            return self._reason
        return f"{self._reason}: {type(error).__name__}: {error}"

    @property
    def json(self):
        """The JSON object as text, exactly as kelvara-report --json prints it for the file."""
        handle = self._handle
        if handle is not None:
            # The library lays the JSON out on this first request; then the inspection can go.
            # (_json is set before _handle is dropped, so another thread sees one or the other.)
            text = handle.json()
            if self._not_seekable:
                # The walk stopped where the object would have had to seek: say so, not "read-failed".
                text = text.replace('"factsIncomplete": "read-failed"', '"factsIncomplete": "not-seekable"', 1)
            if self._error is not None:
                # The reason names the file object's exception here too.
                text = text.replace(_json.dumps(self._reason, ensure_ascii=False),
                                    _json.dumps(self.reason, ensure_ascii=False), 1)
            self._json = text
            self._handle = None
        return self._json

    @property
    def facts(self):
        """The JSON object as a dict (parsed on first use)."""
        if self._facts is None:
            self._facts = _json.loads(self.json)
        return self._facts

    def __repr__(self):
        where = "" if self.path is None else f" {self.path!r}"
        return (f"<kelvara.Inspection{where} {self.outcome.name}"
                f"{'' if self.message is None else ': ' + self.message}>")


_kelvara.register(Inspection, tuple(Outcome))


def _is_file_object(source):
    return callable(getattr(source, "read", None)) or callable(getattr(source, "readinto", None))


def _is_path(source):
    return isinstance(source, (str, bytes, _os.PathLike))


def _is_address(source):
    """An s3://, http:// or https:// address (as str), read through the network, not the disk."""
    return isinstance(source, str) and source[:8].lower().startswith(("s3://", "http://", "https://"))


def _is_prefix(source):
    """An s3:// address that names a folder of keys: it ends in "/", or names the bucket alone."""
    return _is_address(source) and source[:5].lower() == "s3://" and (source.endswith("/") or "/" not in source[5:])


# Addresses handed from the listing's thread to the scan: about two pages.
_LISTED_AHEAD = 2000


def list_objects(prefix):
    """The addresses of the objects below an s3://BUCKET/PREFIX/ whose keys end in ".avi" (in any
    letter case), as an iterator: the prefix is listed page by page (1,000 keys a request) on a
    thread of its own while the addresses are taken, so a listing of millions of keys is never
    held whole. A prefix without its closing "/" that has nothing below it is the one key it
    names. Credentials, region and endpoint come as for the AWS command line. A listing that
    fails raises OSError with S3's reason (AccessDenied, NoSuchBucket, ...).
    """
    if not isinstance(prefix, str) or prefix[:5].lower() != "s3://":
        raise ValueError(f"list_objects needs an s3:// address, not {prefix!r}")
    found = _queue.Queue(_LISTED_AHEAD)
    stop = _threading.Event()
    end = object()

    def visit(address):
        while not stop.is_set():
            try:
                found.put(address, timeout=0.1)
                return True
            except _queue.Full:
                continue
        return False

    def run():
        try:
            _kelvara.list_address(prefix, visit)
            outcome = end
        except BaseException as error:  # noqa: BLE001 (handed to the reader)
            outcome = error
        while not stop.is_set():
            try:
                found.put(outcome, timeout=0.1)
                return
            except _queue.Full:
                continue

    lister = _threading.Thread(target=run, name="kelvara-list", daemon=True)
    lister.start()
    try:
        while True:
            item = found.get()
            if item is end:
                return
            if isinstance(item, BaseException):
                raise item
            yield item
    finally:
        stop.set()
        lister.join()


def _is_data(source):
    if isinstance(source, (str, bytes)):
        return False
    try:
        memoryview(source).release()
    except TypeError:
        return False
    return True


def _member_size(source):
    """The size of a file object without reading it, where the object knows it; else None."""
    # A zip member: seeking to its end would decompress all of it. ZipExtFile keeps the member's
    # size only in this attribute (CPython 3.7 on); pass size=ZipInfo.file_size where it is missing.
    size = getattr(source, "_orig_file_size", None)
    if isinstance(size, int):
        return size
    # A tar member: the object under TarFile.extractfile's buffer knows the member's size.
    raw = getattr(source, "raw", source)
    if type(raw).__name__ == "_FileInFile" and isinstance(getattr(raw, "size", None), int):
        return raw.size
    # A file of the system's: its size without a seek, if it is a regular file.
    if isinstance(raw, _io.FileIO):
        try:
            status = _os.fstat(raw.fileno())
        except (OSError, ValueError):
            return None
        if _stat.S_ISREG(status.st_mode):
            return status.st_size
    return None


def _seekable(source):
    seekable = getattr(source, "seekable", None)
    if callable(seekable):
        try:
            return bool(seekable())
        except (OSError, ValueError):
            return False
    return callable(getattr(source, "seek", None)) and callable(getattr(source, "tell", None))


def _inspect_file(source, flags, size, raise_errors):
    use_readinto = callable(getattr(source, "readinto", None))
    if not _seekable(source):
        head = bytearray()
        if size is None:
            # No size and no seek: read to the end to learn it, keeping only the first bytes.
            size = 0
            while True:
                chunk = source.read(1 << 20)
                if not chunk:
                    break
                if len(chunk) > 1 << 20:
                    raise ValueError(f"read() gave {len(chunk)} bytes for {1 << 20} asked")
                if len(head) < _FORWARD_CAP:
                    head += chunk[:_FORWARD_CAP - len(head)]
                size += len(chunk)
        return _kelvara.inspect_file(source, size, False, flags, head, _FORWARD_CAP, raise_errors)
    start = source.tell()
    try:
        if size is None:
            size = _member_size(source)
        if size is None:
            size = source.seek(0, _io.SEEK_END)
            if size is None:  # some file objects' seek() gives nothing back
                size = source.tell()
        return _kelvara.inspect_file(source, size, use_readinto, flags, None, 0, raise_errors)
    finally:
        source.seek(start)


class _Raiser:
    """A file object that raises `error` at its first read."""

    def __init__(self, error):
        self._error = error

    def seek(self, offset, whence=0):
        return offset

    def read(self, size=-1):
        raise self._error


def _inspect(source, facts=True, size=None, raise_errors=True):
    flags = _kelvara.FACTS if facts else 0
    if size is not None and (not isinstance(size, int) or size < 0):
        raise ValueError(f"size must be a whole number of bytes, not {size!r}")
    if _is_address(source):
        return _kelvara.inspect_paths([source], flags, True)[0], None
    if _is_path(source):
        return _kelvara.inspect_path(source, flags), None
    if isinstance(source, _io.TextIOBase):
        raise TypeError("kelvara.inspect needs a binary file object, not a text one")
    # Data first: an mmap has seek and read too, but is walked faster, and without the GIL, as data.
    if _is_data(source):
        return _kelvara.inspect_buffer(source, flags), None
    if _is_file_object(source):
        try:
            return _inspect_file(source, flags, size, raise_errors)
        except Exception as error:  # noqa: BLE001 (the file object's own, whatever it is)
            if raise_errors:
                raise
            # Raised outside the walk (by seek, tell or the reads that learn the size): the
            # same read error as one raised inside it.
            return _kelvara.inspect_file(_Raiser(error), 1, False, flags, None, 0, False)[0], error
    raise TypeError("kelvara.inspect takes a path (str, bytes, os.PathLike), bytes-like data "
                    f"or a binary file object, not {type(source).__name__}")


def inspect(source, facts=True, size=None):
    """Inspect one AVI file and return an Inspection.

    source is one of:
      - a path: str, bytes or an os.PathLike object; the GIL is released while it is read;
      - an address, as str: s3://BUCKET/KEY (signed with the credentials the AWS command line
        would use, or unsigned where there are none) or http(s)://; one ranged request in the
        common case, under the same byte budget as kelvara-report;
      - data in memory: any other bytes-like object (bytearray, memoryview, mmap, ...);
        wrap bytes in memoryview() to have them taken as data, not as a path; the GIL is
        released while it is walked;
      - a binary file object with read() or readinto(), such as open(path, "rb"),
        zipfile.ZipFile.open(), tarfile.TarFile.extractfile() or an fsspec file. Only the
        header bytes are read, at the offsets of the file object's start, and the object's
        position is put back afterwards. Each read runs with the GIL held, and an exception
        that the object raises propagates out of inspect().
        The size comes from size=N, or from a zip or tar member's own record of it, fstat() of
        a regular file, or else a seek to the end (which a compressed member would decompress).
        An object that cannot seek (a pipe, a socket, a response body) is read forward only:
        its first 4 MiB are kept, as far as the walk asks, and a read beyond them is not made.
        The facts that lie further on stay null, with "factsIncomplete": "not-seekable". Without
        size=N such an object is first read to its end to learn its size (holding only those
        first 4 MiB).

    facts=False skips the walk beyond the header lists (the seek to the file's end and the
    index probe): .facts then holds the path and the outcome only, .findings is empty and
    Stream.name is None.

    The file's own outcomes (not an AVI, corrupted, ...) are values in .outcome, never
    exceptions. A source of another type raises TypeError.
    """
    return _inspect(source, facts, size)[0]


def _paths(folder):
    """The *.avi files below `folder`, in kelvara-report -r's order."""
    as_text = not isinstance(folder, bytes)
    stack = [iter([(_os.fsencode(folder), True)])]
    while stack:
        item = next(stack[-1], None)
        if item is None:
            stack.pop()
            continue
        path, is_folder = item
        if not is_folder:
            yield _os.fsdecode(path) if as_text else path
            continue
        found = []
        try:
            with _os.scandir(path) as entries:
                # Names only, and only those that count.
                for entry in entries:
                    try:
                        entry_is_folder = entry.is_dir(follow_symlinks=False)
                    except OSError:
                        entry_is_folder = False
                    if entry_is_folder or entry.name[-4:].lower() == b".avi":
                        found.append((entry.path, entry_is_folder))
        except OSError:
            # An unreadable folder gets its own answer: it cannot be opened as a file.
            yield _Unreadable(_os.fsdecode(path) if as_text else path)
            continue
        found.sort()
        stack.append(iter(found))


class _Unreadable:
    """A folder of the walk that could not be listed: inspected as a path, not walked again."""

    __slots__ = ("path",)

    def __init__(self, path):
        self.path = path


class _Folder(_Unreadable):
    """A folder named among the sources, found in a batch: the scan walks it in its place."""

    __slots__ = ()


def _sources(sources):
    """Each single source that `sources` stands for; a folder alone walked at once, a folder
    among many found by its answer (so that a list of files costs no extra look at each); an
    s3:// prefix listed in its place."""
    if _is_prefix(sources):
        return list_objects(sources)
    if _is_path(sources) or _is_data(sources) or _is_file_object(sources):
        if not _is_address(sources) and _is_path(sources) and _os.path.isdir(sources):
            return _paths(_os.fspath(sources))
        return iter((sources,))
    return _expanded(sources)


def _expanded(sources):
    for source in sources:
        if _is_prefix(source):
            yield from list_objects(source)
        else:
            yield source


def _jobs(jobs):
    if jobs is None:
        try:
            return len(_os.sched_getaffinity(0)) or 1
        except AttributeError:  # no affinity on this system: every processor
            return _os.cpu_count() or 1
    if not isinstance(jobs, int) or jobs < 1:
        raise ValueError(f"jobs must be a whole number from 1 up, not {jobs!r}")
    return jobs


# Sources handed to a thread at a time: enough that handing them over costs little beside the
# walks, few enough that answers come soon.
_BATCH = 32


def _inspect_batch(batch, facts):
    flags = _kelvara.FACTS if facts else 0
    answers = []
    paths = []
    addresses = []

    def flush_paths():
        if paths:
            # Consecutive paths walk together, with the GIL released once.
            names = [p.path if isinstance(p, _Unreadable) else p for p in paths]
            for path, answer in zip(paths, _kelvara.inspect_paths(names, flags)):
                # A folder cannot be opened as a file: one named among the sources is walked.
                if answer.outcome is Outcome.CANT_OPEN and not isinstance(path, _Unreadable) and _os.path.isdir(path):
                    answer = _Folder(path)
                answers.append(answer)
            paths.clear()

    def flush_addresses():
        if addresses:
            # The same for addresses: the GIL is free while the requests wait on the network.
            answers.extend(_kelvara.inspect_paths(addresses, flags, True))
            addresses.clear()

    for source in batch:
        if _is_address(source):
            flush_paths()
            addresses.append(source)
        elif isinstance(source, _Unreadable) or _is_path(source):
            flush_addresses()
            paths.append(source)
        else:
            flush_paths()
            flush_addresses()
            # A file object that raises is this file's read error, not the end of the scan.
            inspection, error = _inspect(source, facts, raise_errors=False)
            if error is not None:
                inspection._error = error
            answers.append(inspection)
    flush_paths()
    flush_addresses()
    return answers


def _answers(answers, jobs, facts):
    for answer in answers:
        if isinstance(answer, _Folder):
            yield from scan(answer.path, jobs, facts)
        else:
            yield answer


def _batches(items):
    batch = []
    for item in items:
        batch.append(item)
        if len(batch) == _BATCH:
            yield batch
            batch = []
    if batch:
        yield batch


class PolicyFailure(_collections.namedtuple("PolicyFailure", "rule severity stream field value")):
    """A rule that a file broke: its name, "fail" or "warn", the stream's number (None for a file
    rule), the field's key path, and what the file has there (None where it has nothing)."""

    __slots__ = ()


class PolicyResult(_collections.namedtuple("PolicyResult", "name passed failures")):
    """The verdict of a Policy on one file: the policy's name, whether the file broke no fail
    rule, and a list of PolicyFailure (fail and warn rules) in the policy's order."""

    __slots__ = ()


class Policy:
    """Rules that every file must keep, from a TOML file, as kelvara-report --policy reads it.

    >>> policy = kelvara.Policy.load("/usr/share/kelvara/policies/preservation.toml")
    >>> result = policy.check(kelvara.inspect("clip.avi"))
    >>> result.passed, [f.rule for f in result.failures]

    The rules are checked in libkelvara, on the inspection's JSON object, exactly as
    kelvara-report checks them; the manual page kelvara-report(1) describes the format.
    """

    __slots__ = ("_handle", "name")

    def __init__(self, handle, name):
        self._handle = handle
        self.name = name

    @classmethod
    def load(cls, path):
        """Load a policy; ValueError, naming the line, the rule and the field, where it cannot be used."""
        return cls(*_kelvara.policy_load(path))

    def check(self, inspection):
        """A PolicyResult for an Inspection, or None where the file could not be inspected (an
        outcome other than OK is not checked). Needs the facts (facts=True, the default) for
        rules on them."""
        text = _kelvara.policy_check(self._handle, inspection.json)
        if text is None:
            return None
        verdict = _json.loads(text)
        return PolicyResult(verdict["name"], verdict["passed"],
                            [PolicyFailure(**failure) for failure in verdict["failures"]])

    def __repr__(self):
        return f"<kelvara.Policy {self.name!r}>"


def _checked(inspections, policy):
    for inspection in inspections:
        inspection._policy = policy.check(inspection)
        yield inspection


def scan(sources, jobs=None, facts=True, policy=None):
    """Inspect many files; an iterator of Inspections in the order of the input.

    sources is a path, a folder (walked for *.avi files in any case, into sub-folders, as
    kelvara-report -r walks it), an address (s3://BUCKET/KEY, http(s)://), an s3:// prefix that
    ends in "/" (listed as list_objects() lists it), a bytes-like object or a file object, or an
    iterable of these.
    jobs threads inspect at once (None: one per processor); the GIL is released while a file is
    walked. Only a few dozen files per thread are ever in flight, so a folder of millions of files
    is answered as it is walked. A file that fails, a file object that raises included, is an
    Inspection with its outcome, never an exception. facts as inspect().

    With policy (a Policy), each Inspection's .policy is its PolicyResult (None for a file that
    could not be inspected).
    """
    inspections = _scan(sources, jobs, facts)
    return inspections if policy is None else _checked(inspections, policy)


def _scan(sources, jobs, facts):
    jobs = _jobs(jobs)
    batches = _batches(_sources(sources))
    if jobs == 1:
        for batch in batches:
            yield from _answers(_inspect_batch(batch, facts), jobs, facts)
        return
    window = _collections.deque()
    with _futures.ThreadPoolExecutor(jobs) as pool:
        try:
            for batch in batches:
                window.append(pool.submit(_inspect_batch, batch, facts))
                if len(window) >= 2 * jobs:
                    yield from _answers(window.popleft().result(), jobs, facts)
            while window:
                yield from _answers(window.popleft().result(), jobs, facts)
        finally:
            for future in window:
                future.cancel()


# kelvara-report --csv's columns, in its order.
_COLUMNS = ("path", "code", "status", "streamCount", "time", "durationSeconds", "fileBitRate", "number", "kind",
           "compression", "company", "catalogue", "frameWidth", "frameHeight", "frameRate", "samplingRate",
           "channels", "bitRate", "name", "reason", "fileSize", "handler", "codecTag", "streamSeconds",
           "bitmapWidth", "bitmapHeight", "findings", "pathBytes", "format", "formatName")


def _path_cells(inspection):
    # As the JSON has them: the name readable in "path" (bytes that are no UTF-8 read as
    # Windows-1252), and exact, in base64, in "pathBytes" where it is not UTF-8.
    if inspection.path is None:
        return "", ""
    raw = _os.fsencode(inspection.path)
    try:
        return raw.decode("utf-8"), ""
    except UnicodeDecodeError:
        return raw.decode("utf-8", "kelvara.filetext"), _base64.b64encode(raw).decode("ascii")


def _rows(inspection):
    """The table's rows for one inspection, as tuples in the order of _COLUMNS."""
    path, path_bytes = _path_cells(inspection)
    outcome = inspection.outcome
    ok = outcome is Outcome.OK
    head = (path, outcome.code, int(outcome), inspection._declared, inspection._time, inspection.seconds,
            inspection._bit_rate)
    middle = (inspection.reason, inspection._file_size)
    last = (";".join(f.id for f in inspection.findings) if ok else None, path_bytes)
    if not inspection.streams:
        return [head + (None,) * 12 + middle + (None,) * 5 + last + (None, None)]
    rows = []
    for s in inspection.streams:
        video = s.kind == "video"
        bitmap = (s.bitmap_width, s.bitmap_height)
        rows.append(head + (s.number, s.kind, s.codec_name, s.codec_company, s.catalogue, s.width, s.height, s.fps,
                            s.sample_rate, s.channels, s.bit_rate, s.name)
                    + middle + (s.handler, s.codec_tag if video or s.codec_tag is None else f"0x{s.codec_tag:04X}",
                                s.seconds) + bitmap
                    + last + (s.format_id, s.format_name))
    return rows


def table(sources, jobs=None):
    """A list of dicts, one per stream (one for a file without streams), keyed by kelvara-report
    --csv's columns in its order; None where the CSV cell is empty. sources and jobs as scan().

    The values are the typed ones (int, float, str), not the CSV's text; a text cell is as the
    file has it, without the CSV's leading ' for a spreadsheet formula."""
    return [dict(zip(_COLUMNS, row)) for inspection in scan(sources, jobs) for row in _rows(inspection)]


_DTYPES = {
    "path": "string", "code": "category", "status": "Int64", "streamCount": "Int64", "time": "string",
    "durationSeconds": "Float64", "fileBitRate": "Int64", "number": "Int64", "kind": "category",
    "compression": "string", "company": "string", "catalogue": "string", "frameWidth": "Int64",
    "frameHeight": "Int64", "frameRate": "Float64", "samplingRate": "Int64", "channels": "Int64",
    "bitRate": "Int64", "name": "string", "reason": "string", "fileSize": "Int64", "handler": "string",
    "codecTag": "string", "streamSeconds": "Float64", "bitmapWidth": "Int64", "bitmapHeight": "Int64",
    "findings": "string", "pathBytes": "string", "format": "category", "formatName": "string",
}


def to_pandas(sources, jobs=None):
    """table() as a pandas DataFrame, with nullable dtypes: Int64 for counts, sizes and rates,
    Float64, string, and category for kind and code. pandas is imported here, not before."""
    import numpy
    import pandas

    rows = [row for inspection in scan(sources, jobs) for row in _rows(inspection)]
    columns = list(zip(*rows)) if rows else [()] * len(_COLUMNS)
    frame = {}
    for name, values in zip(_COLUMNS, columns):
        dtype = _DTYPES[name]
        # Built from arrays and masks: pandas.array() of a list checks each value, and costs more
        # than the inspections themselves.
        objects = numpy.array(values, dtype=object)
        missing = objects == None  # noqa: E711 (element by element)
        if dtype in ("Int64", "Float64"):
            objects[missing] = 0
            if dtype == "Int64":
                array = pandas.arrays.IntegerArray(objects.astype(numpy.int64), missing)
            else:
                array = pandas.arrays.FloatingArray(objects.astype(numpy.float64), missing)
        elif dtype == "string":
            objects[missing] = pandas.NA
            array = pandas.arrays.StringArray(objects)
        else:
            array = pandas.Categorical(values)
        frame[name] = array
    return pandas.DataFrame(frame, columns=list(_COLUMNS))


def __dir__():
    # The public names only: the modules this one uses are its own business.
    return sorted(__all__)
