#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "facts/FileFacts.h"
#include "reader/FourCC.h"

namespace kelvara::facts {

// Where the headers contradict each other or the report. Each finding keeps its numbers apart
// from any sentence, so that every front end words it its own way; `values` are, by code:
enum class FindingCode {
    Truncated,          // file length, the RIFF chunk's end
    NoFormatChunk,      // stream number
    CodecMismatch,      // stream number, handler text, compression text
    FrameSizeMismatch,  // stream number, bitmap width, height, main header width, height
    TimeOff,            // first video stream's number, its exact seconds, the main header's seconds (doubles)
    PcmBlockAlign,      // stream number, block align, channels, bits per sample, expected block align
    PcmByteRate,        // stream number, average bytes per second, samples per second, expected
    OpenDmlFrames,      // main header's total frames, dmlh's total frames
    IndexMissing,       // (none)
    RiffChain,          // RIFF chunks counted, where the last one ends, file length
    AspectMismatch,     // stream number, vprp width, height, bitmap width, height
    HandlerDiffers,     // stream number, handler text, its format's name, compression text, its format's name
};

using FindingValue = std::variant<std::int64_t, double, std::string>;

struct Finding {
    FindingCode code;
    std::vector<FindingValue> values;

    std::int64_t Number(std::size_t at) const;
    double Real(std::size_t at) const;
    const std::string& Text(std::size_t at) const;
};

std::vector<Finding> FindingsOf(const FileFacts& facts);

// The stable name scripts rely on, e.g. "time-off".
std::string_view CodeName(FindingCode code);
// The command-line tool's English sentence for it.
std::string FindingSentence(const Finding& finding);

// A stream's exact running time, length x scale / rate in seconds; none where the rate or the
// scale is 0. The report shows it rounded down to whole seconds (AviHeaderReader::RunningSeconds).
std::optional<double> ExactSeconds(const StreamHeaderRecord& streamHeader);

// The main header's running time: total frames (dmlh's where larger) x microseconds per frame;
// none where either is 0.
std::optional<double> MainHeaderSeconds(const FileFacts& facts);

// The longest stream's exact running time; none where no stream has one above 0.
std::optional<double> LongestExactSeconds(const FileFacts& facts);

// File size x 8 over the longest stream's exact running time, in whole bits per second
// (rounded down, as ffprobe gives it); none where no stream has a running time.
std::optional<std::uint64_t> FileBitRate(const FileFacts& facts);

// nAvgBytesPerSec x 8 of an audio stream; none where it is 0 or the stream is no audio.
std::optional<std::uint64_t> AudioBitRate(const StreamFacts& stream);

// VBR audio as AVI writes it: a stream header sample size of 0 with a block align of a whole
// frame, 960 bytes or more (MP3 writes 1152, AAC 1024). False for anything else.
bool IsVariableBitRate(const StreamFacts& stream);
inline constexpr std::uint16_t kVbrMinBlockAlign = 960;

// vprp's dwFrameAspectRatio as "x:y", the high and the low 16 bits.
std::string AspectRatioText(const VideoPropertiesRecord& properties);

using kelvara::FourCCText;

// Whether the main header says there is an index (AVIF_HASINDEX).
bool HasIndexFlag(const MainHeaderRecord& mainHeader);

// Whether any stream list carries a super index.
bool HasSuperIndex(const FileFacts& facts);

}  // namespace kelvara::facts
