import enum
import os
from typing import Any, Iterable, Iterator, Literal, NamedTuple, Protocol, Union

__version__: str

class Outcome(enum.IntEnum):
    OK = 0
    CANT_OPEN = 1
    NOT_AVI = 2
    CORRUPTED = 3
    READ_ERROR = 4
    @property
    def code(self) -> str: ...

class Stream(tuple[Any, ...]):
    # An immutable record (a struct sequence); the values were copied at inspection.
    @property
    def kind(self) -> Literal["video", "audio"]: ...
    @property
    def number(self) -> int: ...
    @property
    def handler(self) -> str | None: ...
    @property
    def codec_tag(self) -> str | int | None: ...  # video: four-character text; audio: the format tag
    @property
    def codec_name(self) -> str: ...
    @property
    def codec_company(self) -> str: ...
    @property
    def catalogue(self) -> Literal["original", "extended"] | None: ...
    @property
    def width(self) -> int | None: ...
    @property
    def height(self) -> int | None: ...
    @property
    def rate(self) -> int | None: ...
    @property
    def scale(self) -> int | None: ...
    @property
    def fps(self) -> float | None: ...
    @property
    def sample_rate(self) -> int | None: ...
    @property
    def channels(self) -> int | None: ...
    @property
    def bits_per_sample(self) -> int | None: ...
    @property
    def seconds(self) -> float | None: ...
    @property
    def bit_rate(self) -> int | None: ...
    @property
    def name(self) -> str | None: ...
    @property
    def format_id(self) -> str | None: ...  # as ffprobe's codec_name where FFmpeg knows the code
    @property
    def format_name(self) -> str | None: ...
    @property
    def bitmap_width(self) -> int | None: ...
    @property
    def bitmap_height(self) -> int | None: ...

class Finding(tuple[str, str]):
    @property
    def id(self) -> str: ...
    @property
    def text(self) -> str: ...

class Inspection:
    outcome: Outcome
    message: str | None
    reason: str | None
    report: str | None
    path: str | None
    streams: list[Stream]
    seconds: float | None
    findings: list[Finding]
    @property
    def facts(self) -> dict[str, Any]: ...
    @property
    def json(self) -> str: ...
    @property
    def policy(self) -> PolicyResult | None: ...

class _BinaryFile(Protocol):
    def read(self, size: int = ..., /) -> bytes: ...

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Data = Union[bytearray, memoryview]
_Source = Union[_Path, _Data, _BinaryFile]

def inspect(source: _Source, facts: bool = True, size: int | None = None) -> Inspection: ...
def list_objects(prefix: str) -> Iterator[str]: ...
def scan(sources: _Source | Iterable[_Source], jobs: int | None = None, facts: bool = True,
         policy: Policy | None = None) -> Iterator[Inspection]: ...

class PolicyFailure(NamedTuple):
    rule: str
    severity: Literal["fail", "warn"]
    stream: int | None
    field: str
    value: Any

class PolicyResult(NamedTuple):
    name: str
    passed: bool
    failures: list[PolicyFailure]

class Policy:
    name: str
    @classmethod
    def load(cls, path: str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> Policy: ...
    def check(self, inspection: Inspection) -> PolicyResult | None: ...
def table(sources: _Source | Iterable[_Source], jobs: int | None = None) -> list[dict[str, Any]]: ...
def to_pandas(sources: _Source | Iterable[_Source], jobs: int | None = None) -> Any: ...  # a pandas.DataFrame
