/*
 * Turns the facts read from an AVI file's headers into findings: places where the headers
 * contradict each other or the file's length. FindingsOf checks each stream's headers in order,
 * then the depth facts (OpenDML frame count, index, RIFF chain, video properties), and pushes a
 * Finding with a code and positional values for each mismatch. CodeName and FindingSentence later
 * turn a finding into a stable name or an English sentence, reading the values back through
 * Number, Real and Text. The remaining helpers derive running times, bit rates and flags from the
 * main and stream headers.
 */
#include "facts/Findings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "codecs/FormatIdentity.h"
#include "platform/AsciiCase.h"
#include "reader/AviRecords.h"

namespace kelvara::facts {

namespace {

// The WAVE format tag for PCM; only streams with this tag get the block-align and byte-rate
// checks.
constexpr std::uint16_t kWaveFormatPcm = 1;
// The AVIF_HASINDEX bit of the main header's flags.
constexpr std::uint32_t kAvifHasIndex = 0x10;

// Streams are reported one-based, so index 0 is stream 1.
std::int64_t StreamNumber(std::size_t index) { return static_cast<std::int64_t>(index) + 1; }

// Shorthand for the sentences: the integer in slot `at` as decimal text, "0" where the slot is
// missing or holds another type.
std::string N(const Finding& finding, std::size_t at) { return std::to_string(finding.Number(at)); }

}  // namespace

// Returns 0 both when `at` is past the end and when the slot holds a double or a string, so a
// wrong index or type gives 0 rather than an error.
std::int64_t Finding::Number(std::size_t at) const {
    const auto* value = at < values.size() ? std::get_if<std::int64_t>(&values[at]) : nullptr;
    return value != nullptr ? *value : 0;
}

double Finding::Real(std::size_t at) const {
    const auto* value = at < values.size() ? std::get_if<double>(&values[at]) : nullptr;
    return value != nullptr ? *value : 0.0;
}

// A reference to a function-local static empty string stays valid after the call, unlike a
// temporary.
const std::string& Finding::Text(std::size_t at) const {
    static const std::string kNone;
    const auto* value = at < values.size() ? std::get_if<std::string>(&values[at]) : nullptr;
    return value != nullptr ? *value : kNone;
}

// The first operand is a double, so the whole product is taken in double and cannot wrap in 32
// bits. For example, length 250, scale 1 and rate 25 give 250 x 1 / 25 = 10.0 s.
std::optional<double> ExactSeconds(const StreamHeaderRecord& streamHeader) {
    const std::uint32_t rate = ReadLe32<kDwRate>(streamHeader);
    const std::uint32_t scale = ReadLe32<kDwScale>(streamHeader);
    if (rate == 0 || scale == 0) return std::nullopt;
    return static_cast<double>(ReadLe32<kDwLength>(streamHeader)) * scale / rate;
}

// Skips streams without a format chunk and any time that is missing or not above 0, so the result
// is empty when no stream has a positive time.
std::optional<double> LongestExactSeconds(const FileFacts& facts) {
    std::optional<double> longest;
    for (const FileStream& each : facts.streams) {
        const StreamFacts& stream = each.headers;
        if (stream.format == StreamFacts::Format::None) continue;
        const auto seconds = ExactSeconds(stream.streamHeader);
        if (seconds && *seconds > 0 && (!longest || *seconds > *longest)) longest = seconds;
    }
    return longest;
}

// For example, 250 frames at 40000 microseconds each give 250 x 40000 / 1e6 = 10.0 s.
std::optional<double> MainHeaderSeconds(const FileFacts& facts) {
    const std::uint32_t microseconds = ReadLe32<kDwMicroSecPerFrame>(facts.mainHeader);
    std::uint32_t frames = ReadLe32<kDwTotalFrames>(facts.mainHeader);
    // An OpenDML file counts only the first RIFF's frames there; dmlh counts them all.
    if (facts.depth.dmlhTotalFrames && *facts.depth.dmlhTotalFrames > frames) frames = *facts.depth.dmlhTotalFrames;
    if (microseconds == 0 || frames == 0) return std::nullopt;
    return static_cast<double>(frames) * microseconds / 1e6;
}

// For example, a file of 1,000,000 bytes whose longest stream runs 10 s gives floor(8,000,000 /
// 10) = 800,000 bits per second.
std::optional<std::uint64_t> FileBitRate(const FileFacts& facts) {
    const auto seconds = LongestExactSeconds(facts);
    if (!seconds) return std::nullopt;
    const double rate = std::floor(static_cast<double>(facts.fileLength) * 8.0 / *seconds);
    // A length of a few frames at a tiny rate could exceed what the figure can hold.
    if (!(rate < 1.8e19)) return std::nullopt;
    return static_cast<std::uint64_t>(rate);
}

std::optional<std::uint64_t> AudioBitRate(const StreamFacts& stream) {
    if (stream.format != StreamFacts::Format::Wave) return std::nullopt;
    // Widened to 64 bits before the multiplication by 8; for example, 16000 bytes per second gives
    // 128000.
    const std::uint64_t bytesPerSecond = ReadLe32<kNAvgBytesPerSec>(stream.waveFormat);
    if (bytesPerSecond == 0) return std::nullopt;
    return bytesPerSecond * 8;
}

// True only for a Wave stream whose header sample size is 0 and whose block align is at least
// kVbrMinBlockAlign, for example 1152.
bool IsVariableBitRate(const StreamFacts& stream) {
    return stream.format == StreamFacts::Format::Wave && ReadLe32<kDwSampleSize>(stream.streamHeader) == 0 &&
           ReadLe16<kNBlockAlign>(stream.waveFormat) >= kVbrMinBlockAlign;
}

std::string AspectRatioText(const VideoPropertiesRecord& properties) {
    const std::uint32_t ratio = ReadLe32<kDwFrameAspectRatio>(properties);
    // For example, 0x00100009 gives "16:9".
    return std::to_string(ratio >> 16) + ":" + std::to_string(ratio & 0xFFFFu);
}

bool HasIndexFlag(const MainHeaderRecord& mainHeader) {
    return (ReadLe32<kDwAvihFlags>(mainHeader) & kAvifHasIndex) != 0;
}

bool HasSuperIndex(const FileFacts& facts) {
    for (const FileStream& stream : facts.streams) {
        // A stream counts only where it has depth facts and its superIndexEntries tests true.
        if (stream.depth && stream.depth->superIndexEntries) return true;
    }
    return false;
}

// Findings come in a fixed order: truncation, then each stream's header checks in stream order,
// then OpenDML frames, the index, the RIFF chain, and last each video stream's properties.
std::vector<Finding> FindingsOf(const FileFacts& facts) {
    std::vector<Finding> findings;
    // The RIFF size excludes the chunk's own 8-byte id and size, and is widened so a size near 4
    // GiB cannot wrap. For example, size 1000 ends at 1008, and a file of 900 bytes gives
    // Truncated {900, 1008}.
    const std::uint64_t riffEnd = std::uint64_t{facts.riffSize} + 8;
    if (facts.fileLength < riffEnd) {
        findings.push_back({FindingCode::Truncated,
                            {static_cast<std::int64_t>(facts.fileLength), static_cast<std::int64_t>(riffEnd)}});
    }
    const std::int32_t mainWidth = ReadLeSigned32<kDwWidth>(facts.mainHeader);
    const std::int32_t mainHeight = ReadLeSigned32<kDwHeight>(facts.mainHeader);
    // Set by the first Bitmap stream even where either time is missing, so that only the first
    // video stream is ever compared with the main header.
    bool timeChecked = false;
    for (std::size_t i = 0; i < facts.streams.size(); ++i) {
        const StreamFacts& stream = facts.streams[i].headers;
        const std::int64_t number = StreamNumber(i);
        // A stream without a format chunk gets this one finding and none of the others.
        if (stream.format == StreamFacts::Format::None) {
            findings.push_back({FindingCode::NoFormatChunk, {number}});
            continue;
        }
        const StreamHeaderRecord& header = stream.streamHeader;
        if (stream.format == StreamFacts::Format::Bitmap) {
            const std::uint8_t* handler = header.data() + kFccHandler;
            const std::uint8_t* compression = stream.bitmapHeader.data() + kBiCompression;
            // A zero handler means none was given and a zero compression means uncompressed;
            // neither is compared with the other.
            const bool noHandler = ReadLe32<kFccHandler>(header) == 0;
            const bool uncompressed = ReadLe32<kBiCompression>(stream.bitmapHeader) == 0;
            bool same = true;
            // Compares the four bytes ignoring ASCII case, so "DIVX" and "divx" count as the same
            // code.
            for (int b = 0; b < 4; ++b) {
                same = same && platform::AsciiToLower(handler[b]) == platform::AsciiToLower(compression[b]);
            }
            if (!noHandler && !uncompressed && !same) {
                findings.push_back({FindingCode::CodecMismatch, {number, FourCCText(handler), FourCCText(compression)}});
            }
            // Players decode by the compression; a report named after the handler may not be what plays.
            const std::uint32_t handlerCode = ReadLe32<kFccHandler>(header);
            const std::uint32_t compressionCode = ReadLe32<kBiCompression>(stream.bitmapHeader);
            // Both format names are dereferenced without a check, so this branch relies on both
            // lookups finding a format whenever HandlerNamesOtherFormat returns true.
            if (HandlerNamesOtherFormat(handlerCode, compressionCode)) {
                findings.push_back({FindingCode::HandlerDiffers,
                                    {number, FourCCText(handler), std::string(VideoHandlerFormat(handlerCode)->name),
                                     FourCCText(compression), std::string(VideoCompressionFormat(compressionCode)->name)}});
            }
            const std::int32_t width = ReadLeSigned32<kBiWidth>(stream.bitmapHeader);
            // A negative biHeight marks a top-down bitmap, so its magnitude is compared: -480
            // against a main height of 480 gives no finding.
            const std::int64_t height = std::llabs(std::int64_t{ReadLeSigned32<kBiHeight>(stream.bitmapHeader)});
            if (width != mainWidth || height != mainHeight) {
                findings.push_back({FindingCode::FrameSizeMismatch,
                                    {number, std::int64_t{width}, height, std::int64_t{mainWidth}, std::int64_t{mainHeight}}});
            }
            // The first video stream against the main header's own running time, which players
            // show where they take the length from there.
            const auto exact = ExactSeconds(header);
            const auto declared = MainHeaderSeconds(facts);
            // Only a gap of a whole second or more counts: an exact 10.0 s against a declared 12.5
            // s gives TimeOff; 10.0 against 10.9 does not.
            if (!timeChecked && exact && declared && std::fabs(*exact - *declared) >= 1.0) {
                findings.push_back({FindingCode::TimeOff, {number, *exact, *declared}});
            }
            timeChecked = true;
        } else if (ReadLe16<kWFormatTag>(stream.waveFormat) == kWaveFormatPcm) {
            const std::int64_t channels = ReadLe16<kNChannels>(stream.waveFormat);
            const std::int64_t bits = ReadLe16<kWBitsPerSample>(stream.waveFormat);
            const std::int64_t blockAlign = ReadLe16<kNBlockAlign>(stream.waveFormat);
            const std::int64_t samplesPerSec = ReadLe32<kNSamplesPerSec>(stream.waveFormat);
            const std::int64_t avgBytes = ReadLe32<kNAvgBytesPerSec>(stream.waveFormat);
            // Bytes per sample round up: 2 channels of 16 bits give 4, and 1 channel of 12 bits
            // gives 2.
            const std::int64_t expectedAlign = channels * ((bits + 7) / 8);
            if (blockAlign != expectedAlign) {
                findings.push_back({FindingCode::PcmBlockAlign, {number, blockAlign, channels, bits, expectedAlign}});
            }
            // For example, 44100 samples per second with an expected align of 4 should give
            // 176400.
            if (avgBytes != samplesPerSec * expectedAlign) {
                findings.push_back({FindingCode::PcmByteRate, {number, avgBytes, samplesPerSec, samplesPerSec * expectedAlign}});
            }
        }
    }

    const DepthFacts& depth = facts.depth;
    const std::uint32_t mainFrames = ReadLe32<kDwTotalFrames>(facts.mainHeader);
    // Reported only where dmlh counts more frames than the main header does, not where it counts
    // fewer.
    if (depth.dmlhTotalFrames && mainFrames < *depth.dmlhTotalFrames) {
        findings.push_back({FindingCode::OpenDmlFrames, {std::int64_t{mainFrames}, std::int64_t{*depth.dmlhTotalFrames}}});
    }
    if (HasIndexFlag(facts.mainHeader) && depth.idx1 == false && !HasSuperIndex(facts)) {
        findings.push_back({FindingCode::IndexMissing, {}});
    }
    // A first RIFF past the end is "truncated" already; the chain is checked where there is one.
    const bool chained = depth.riffSegments > 1 || depth.dmlhTotalFrames.has_value();
    if (chained && (depth.chainEnd == ChainEnd::ShortOfFileEnd ||
                    (depth.chainEnd == ChainEnd::PastFileEnd && depth.riffSegments > 1))) {
        // For example, 3 segments ending at byte 5000 in a 6000-byte file give RiffChain {3, 5000,
        // 6000}.
        findings.push_back({FindingCode::RiffChain,
                            {std::int64_t{depth.riffSegments}, static_cast<std::int64_t>(depth.lastRiffEnd),
                             static_cast<std::int64_t>(facts.fileLength)}});
    }
    for (std::size_t i = 0; i < facts.streams.size(); ++i) {
        const StreamFacts& stream = facts.streams[i].headers;
        // Only video streams whose depth facts include a vprp record are compared.
        if (stream.format != StreamFacts::Format::Bitmap || !facts.streams[i].depth) continue;
        const auto& properties = facts.streams[i].depth->videoProperties;
        if (!properties) continue;
        const std::int64_t width = ReadLeSigned32<kBiWidth>(stream.bitmapHeader);
        const std::int64_t height = std::llabs(std::int64_t{ReadLeSigned32<kBiHeight>(stream.bitmapHeader)});
        const std::int64_t frameWidth = ReadLe32<kDwFrameWidthInPixels>(*properties);
        const std::int64_t frameHeight = ReadLe32<kDwFrameHeightInLines>(*properties);
        // The bitmap height is compared by magnitude here too, against vprp's unsigned frame size.
        if (frameWidth != width || frameHeight != height) {
            findings.push_back({FindingCode::AspectMismatch, {StreamNumber(i), frameWidth, frameHeight, width, height}});
        }
    }
    return findings;
}

// Every code has its own name; "unknown" is returned only for a value outside the enumeration.
std::string_view CodeName(FindingCode code) {
    switch (code) {
        case FindingCode::Truncated: return "truncated";
        case FindingCode::NoFormatChunk: return "no-format-chunk";
        case FindingCode::CodecMismatch: return "codec-mismatch";
        case FindingCode::FrameSizeMismatch: return "frame-size-mismatch";
        case FindingCode::TimeOff: return "time-off";
        case FindingCode::PcmBlockAlign: return "pcm-block-align";
        case FindingCode::PcmByteRate: return "pcm-byte-rate";
        case FindingCode::OpenDmlFrames: return "opendml-frames";
        case FindingCode::IndexMissing: return "index-missing";
        case FindingCode::RiffChain: return "riff-chain";
        case FindingCode::AspectMismatch: return "aspect-mismatch";
        case FindingCode::HandlerDiffers: return "handler-differs";
    }
    return "unknown";
}

std::string FindingSentence(const Finding& f) {
    // Slot 0 is read as the stream number for every code; Truncated, OpenDmlFrames, IndexMissing
    // and RiffChain build this prefix but never use it.
    const std::string stream = "stream " + N(f, 0);
    switch (f.code) {
        case FindingCode::Truncated:
            return "the file has " + N(f, 0) + " bytes, but its RIFF chunk says " + N(f, 1);
        case FindingCode::NoFormatChunk:
            return stream + " has no format chunk: the report shows it as a 0x0 video stream";
        case FindingCode::CodecMismatch:
            return stream + ": the stream header names codec '" + f.Text(1) + "' but the bitmap header '" + f.Text(2) + "'";
        case FindingCode::HandlerDiffers:
            return stream + ": the stream header's handler '" + f.Text(1) + "' is " + f.Text(2) +
                   ", but the bitmap header's compression '" + f.Text(3) + "', which players decode, is " + f.Text(4);
        case FindingCode::FrameSizeMismatch:
            return stream + " is " + N(f, 1) + "x" + N(f, 2) + ", but the report shows the main header's " + N(f, 3) +
                   "x" + N(f, 4);
        case FindingCode::TimeOff: {
            char text[200];
            // Both times are printed to three decimals; snprintf truncates rather than overruns if
            // the text exceeds the 200-byte buffer.
            std::snprintf(text, sizeof text, "%s runs %.3f s, but the main header's frame count and frame time make %.3f s",
                          stream.c_str(), f.Real(1), f.Real(2));
            return text;
        }
        case FindingCode::PcmBlockAlign:
            return stream + ": PCM block align is " + N(f, 1) + ", but " + N(f, 2) + " channels of " + N(f, 3) +
                   " bits make " + N(f, 4);
        case FindingCode::PcmByteRate:
            return stream + ": PCM average bytes per second is " + N(f, 1) + ", but " + N(f, 2) +
                   " samples per second make " + N(f, 3);
        case FindingCode::OpenDmlFrames:
            return "the main header counts " + N(f, 0) + " frames, the first RIFF's only; the OpenDML header counts " +
                   N(f, 1) + " in the whole file";
        case FindingCode::IndexMissing:
            return "the main header says the file has an index, but there is neither an idx1 chunk nor a super index";
        case FindingCode::RiffChain:
            return "the chain of " + N(f, 0) + " RIFF chunks ends at byte " + N(f, 1) + ", but the file has " + N(f, 2) +
                   " bytes";
        case FindingCode::AspectMismatch:
            return stream + ": the video properties give a frame of " + N(f, 1) + "x" + N(f, 2) +
                   ", but the bitmap header " + N(f, 3) + "x" + N(f, 4);
    }
    // Reached only for a value outside the enumeration, which yields an empty sentence.
    return {};
}

}  // namespace kelvara::facts
