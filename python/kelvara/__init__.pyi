import enum
import os
from typing import Any, Protocol, Union

__version__: str

class Outcome(enum.IntEnum):
    OK = 0
    CANT_OPEN = 1
    NOT_AVI = 2
    CORRUPTED = 3
    READ_ERROR = 4

class Inspection:
    outcome: Outcome
    message: str | None
    reason: str | None
    report: str | None
    @property
    def facts(self) -> dict[str, Any]: ...
    @property
    def json(self) -> str: ...

class _BinaryFile(Protocol):
    def seek(self, offset: int, whence: int = ..., /) -> int: ...
    def read(self, size: int = ..., /) -> bytes: ...

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Data = Union[bytearray, memoryview]

def inspect(source: _Path | _Data | _BinaryFile) -> Inspection: ...
