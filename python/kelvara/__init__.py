"""Read what is inside AVI files, from their headers alone.

>>> import kelvara
>>> r = kelvara.inspect("clip.avi")
>>> r.outcome, r.report, r.facts["streams"]

The module wraps libkelvara: the same walk, report and facts as kelvara-report.
"""

import enum
import io
import json
import os

from . import _kelvara

__all__ = ["Inspection", "Outcome", "inspect", "__version__"]

__version__ = _kelvara.version()


class Outcome(enum.IntEnum):
    """What became of a file; the values are kelvara-report's exit statuses."""

    OK = 0
    CANT_OPEN = 1
    NOT_AVI = 2
    CORRUPTED = 3
    READ_ERROR = 4


class Inspection:
    """The answer for one file.

    outcome -- an Outcome; a file that is not an AVI or is corrupted is an outcome, not an error
    message -- the outcome's message, None for Outcome.OK
    reason -- what lies behind the message (the system's words for a failed open), or None
    report -- the plain-text report as kelvara-report prints it, None unless Outcome.OK
    facts -- a dict: the JSON object of kelvara-report --json, facts and findings included
    """

    __slots__ = ("outcome", "message", "reason", "report", "_handle", "_json", "_facts")

    def __init__(self, outcome, message, reason, report, handle):
        self.outcome = Outcome(outcome)
        self.message = message
        self.reason = reason
        self.report = report
        self._handle = handle
        self._json = None
        self._facts = None

    @property
    def json(self):
        """The JSON object as text, exactly as kelvara-report --json prints it for the file."""
        handle = self._handle
        if handle is not None:
            # The library lays the JSON out on this first request; then the inspection can go.
            # (_json is set before _handle is dropped, so another thread sees one or the other.)
            self._json = handle.json()
            self._handle = None
        return self._json

    @property
    def facts(self):
        """The JSON object as a dict (parsed on first use)."""
        if self._facts is None:
            self._facts = json.loads(self.json)
        return self._facts

    def __repr__(self):
        return f"<kelvara.Inspection {self.outcome.name}{'' if self.message is None else ': ' + self.message}>"


def _is_file_object(source):
    return callable(getattr(source, "seek", None)) and (
        callable(getattr(source, "readinto", None)) or callable(getattr(source, "read", None)))


def inspect(source):
    """Inspect one AVI file and return an Inspection.

    source is one of:
      - a path: str, bytes or an os.PathLike object; the GIL is released while it is read;
      - data in memory: any other bytes-like object (bytearray, memoryview, mmap, ...);
        wrap bytes in memoryview() to have them taken as data, not as a path; the GIL is
        released while it is walked;
      - a binary file object with seek() and readinto() or read(), such as open(path, "rb"),
        zipfile.ZipFile.open(), tarfile.TarFile.extractfile() or an fsspec file. Only the
        header bytes are read. Each read runs with the GIL held, and an exception that read()
        raises propagates out of inspect().

    The file's own outcomes (not an AVI, corrupted, ...) are values in .outcome, never
    exceptions. A source of another type raises TypeError.
    """
    flags = _kelvara.FACTS
    if isinstance(source, (str, bytes, os.PathLike)):
        return Inspection(*_kelvara.inspect_path(source, flags))
    if isinstance(source, io.TextIOBase):
        raise TypeError("kelvara.inspect needs a binary file object, not a text one")
    # Data first: an mmap has seek and read too, but is walked faster, and without the GIL, as data.
    try:
        memoryview(source).release()
    except TypeError:
        pass
    else:
        return Inspection(*_kelvara.inspect_buffer(source, flags))
    if _is_file_object(source):
        size = source.seek(0, io.SEEK_END)
        if size is None:  # some file objects' seek() gives nothing back
            size = source.tell()
        use_readinto = callable(getattr(source, "readinto", None))
        return Inspection(*_kelvara.inspect_file(source, size, use_readinto, flags))
    raise TypeError("kelvara.inspect takes a path (str, bytes, os.PathLike), bytes-like data "
                    f"or a binary file object, not {type(source).__name__}")
