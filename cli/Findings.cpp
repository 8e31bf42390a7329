/*
 * Compares what a file's headers say with each other and with the report, and gives each
 * disagreement a short code and a sentence. FindingsOf checks the RIFF size against the file
 * length once. It then walks the streams that have both facts and report data: for video it checks
 * the codec, the frame size and the rounded running time, and for PCM audio the block align and
 * the byte rate. DurationSeconds and FourCCText also serve the JSON output.
 */
#include "cli/Findings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "reader/AviRecords.h"

namespace kelvara::cli {

namespace {

// The WAVE format tag for PCM; only streams with this tag get the audio checks.
constexpr std::uint16_t kWaveFormatPcm = 1;

std::string StreamName(std::size_t index) { return "stream " + std::to_string(index + 1); }

// Lowers ASCII letters only, so the codec names compare without case and without the locale.
char AsciiLower(std::uint8_t byte) {
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

}  // namespace

std::optional<double> DurationSeconds(const StreamHeaderRecord& streamHeader) {
    const std::uint32_t rate = ReadLe32<kDwRate>(streamHeader);
    const std::uint32_t scale = ReadLe32<kDwScale>(streamHeader);
    if (rate == 0 || scale == 0) return std::nullopt;
    // The length is made a double before the multiplication, so it cannot overflow. E.g. length
    // 300, scale 1001 and rate 30000 give 300 × 1001 / 30000 = 10.01 s.
    return static_cast<double>(ReadLe32<kDwLength>(streamHeader)) * scale / rate;
}

std::string FourCCText(const std::uint8_t* bytes) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // A backslash is escaped too, so a literal "\x41" in the bytes cannot pass for an escape.
        // E.g. 'D', 'I', 'V' and 0 give "DIV\x00".
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            text += static_cast<char>(bytes[i]);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
            text += escaped;
        }
    }
    return text;
}

std::vector<Finding> FindingsOf(const StreamRecords& records) {
    std::vector<Finding> findings;
    // The RIFF size leaves out its own 8-byte header, so the whole file needs riffSize + 8 bytes.
    // The sum is widened to 64 bits so that a size near 4 GiB does not wrap.
    if (records.fileLength < std::uint64_t{records.riffSize} + 8) {
        findings.push_back({"truncated", "the file has " + std::to_string(records.fileLength) +
                                             " bytes, but its RIFF chunk says " +
                                             std::to_string(std::uint64_t{records.riffSize} + 8)});
    }
    const std::int32_t mainWidth = ReadLeSigned32<kDwWidth>(records.mainHeader);
    const std::int32_t mainHeight = ReadLeSigned32<kDwHeight>(records.mainHeader);
    // Only positions present in both facts and streams are checked.
    for (std::size_t i = 0; i < records.facts.size() && i < records.streams.size(); ++i) {
        const StreamFacts& facts = records.facts[i];
        const std::string stream = StreamName(i);
        if (facts.format == StreamFacts::Format::None) {
            findings.push_back({"no-format-chunk", stream + " has no format chunk: the report shows it as a 0x0 video stream"});
            continue;
        }
        const StreamHeaderRecord& header = facts.streamHeader;
        if (facts.format == StreamFacts::Format::Bitmap) {
            const std::uint8_t* handler = header.data() + kFccHandler;
            const std::uint8_t* compression = facts.bitmapHeader.data() + kBiCompression;
            const bool noHandler = ReadLe32<kFccHandler>(header) == 0;
            const bool uncompressed = ReadLe32<kBiCompression>(facts.bitmapHeader) == 0;
            bool same = true;
            for (int b = 0; b < 4; ++b) same = same && AsciiLower(handler[b]) == AsciiLower(compression[b]);
            // A zero handler or a zero compression is not compared, so only two named codecs that
            // differ in more than letter case count.
            if (!noHandler && !uncompressed && !same) {
                findings.push_back({"codec-mismatch", stream + ": the stream header names codec '" + FourCCText(handler) +
                                                          "' but the bitmap header '" + FourCCText(compression) + "'"});
            }
            const std::int32_t width = ReadLeSigned32<kBiWidth>(facts.bitmapHeader);
            // Only the size of the bitmap height is compared, not its sign. llabs in 64 bits also
            // copes with INT32_MIN.
            const std::int64_t height = std::llabs(std::int64_t{ReadLeSigned32<kBiHeight>(facts.bitmapHeader)});
            if (width != mainWidth || height != mainHeight) {
                findings.push_back({"frame-size-mismatch", stream + " is " + std::to_string(width) + "x" +
                                                               std::to_string(height) + ", but the report shows the main header's " +
                                                               std::to_string(mainWidth) + "x" + std::to_string(mainHeight)});
            }
            const std::uint32_t rate = ReadLe32<kDwRate>(header), scale = ReadLe32<kDwScale>(header);
            const auto shown = AviHeaderReader::RunningSeconds(header);
            const auto real = DurationSeconds(header);
            // real is empty when the rate or the scale is 0, and the && order relies on that
            // before rate % scale. Only a rate that is not a whole number of frames per second is
            // checked, and only a gap of a second or more is reported. The message gives rate /
            // scale cut down, e.g. 30000 / 1001 gives 29.
            if (shown && real && rate % scale != 0 && std::fabs(static_cast<double>(*shown) - *real) >= 1.0) {
                char text[160];
                std::snprintf(text, sizeof text, "%s runs %.3f s, but the report, timed at %u whole frames per second, shows %llu s",
                              stream.c_str(), *real, rate / scale, static_cast<unsigned long long>(*shown));
                findings.push_back({"time-off", text});
            }
        } else if (ReadLe16<kWFormatTag>(facts.waveFormat) == kWaveFormatPcm) {
            const unsigned channels = ReadLe16<kNChannels>(facts.waveFormat);
            const unsigned bits = ReadLe16<kWBitsPerSample>(facts.waveFormat);
            const unsigned blockAlign = ReadLe16<kNBlockAlign>(facts.waveFormat);
            const std::uint64_t samplesPerSec = ReadLe32<kNSamplesPerSec>(facts.waveFormat);
            const std::uint64_t avgBytes = ReadLe32<kNAvgBytesPerSec>(facts.waveFormat);
            // Bytes per sample are rounded up, so 2 channels of 12 bits make 2 × 2 = 4.
            const unsigned expectedAlign = channels * ((bits + 7) / 8);
            if (blockAlign != expectedAlign) {
                findings.push_back({"pcm-block-align", stream + ": PCM block align is " + std::to_string(blockAlign) + ", but " +
                                                           std::to_string(channels) + " channels of " + std::to_string(bits) +
                                                           " bits make " + std::to_string(expectedAlign)});
            }
            // samplesPerSec is 64-bit, so the product cannot wrap: 44100 × 4 = 176400.
            if (avgBytes != samplesPerSec * expectedAlign) {
                findings.push_back({"pcm-byte-rate", stream + ": PCM average bytes per second is " + std::to_string(avgBytes) +
                                                         ", but " + std::to_string(samplesPerSec) + " samples per second make " +
                                                         std::to_string(samplesPerSec * expectedAlign)});
            }
        }
    }
    return findings;
}

}  // namespace kelvara::cli
