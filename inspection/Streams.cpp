/*
 * Turns the facts of a successful inspection into Stream values, the per-stream view that the
 * report and the JSON read. StreamsOf walks the facts' streams in order, keeps only video and
 * audio, and fills each from the stream record and its headers. Header fields are read only when
 * the stream has a format. FormatOf decides the format identity from the bitmap header or the wave
 * format.
 */
#include "inspection/Streams.h"

#include <cmath>

#include "codecs/ExtendedCatalogue.h"
#include "codecs/StreamCodecName.h"
#include "facts/Findings.h"
#include "reader/AviHeaderReader.h"

namespace kelvara::inspection {

// A bitmap is identified by its compression code together with the stream header's handler, and a
// wave by its tag and bit depth. A stream with neither header gets no identity.
std::optional<FormatIdentity> FormatOf(const StreamFacts& headers) {
    switch (headers.format) {
        case StreamFacts::Format::Bitmap:
            return VideoFormat(ReadLe32<kBiCompression>(headers.bitmapHeader), ReadLe32<kFccHandler>(headers.streamHeader));
        case StreamFacts::Format::Wave: {
            const std::uint16_t tag = ReadLe16<kWFormatTag>(headers.waveFormat);
            std::uint16_t bits = ReadLe16<kWBitsPerSample>(headers.waveFormat);
            const std::uint8_t* guid = nullptr;
            // Only the extensible tag with an extension present uses the longer form; otherwise
            // the identity rests on the tag and the plain bit depth.
            if (tag == kWaveFormatExtensible && headers.waveExtension) {
                // wValidBitsPerSample, the two bytes after cbSize, decides the depth where given.
                const std::uint16_t validBits = ReadLe16(headers.waveFormat.data() + kCbSize + 2);
                // A zero there means the depth is not given, so the plain bits-per-sample value
                // stays.
                if (validBits != 0) bits = validBits;
                guid = headers.waveExtension->data() + kSubFormat;
            }
            return AudioFormat(tag, bits, guid);
        }
        case StreamFacts::Format::None: break;
    }
    return std::nullopt;
}

// Returns an empty list for a failed outcome or one without facts, so callers can loop over it
// either way.
std::vector<Stream> StreamsOf(const FileOutcome& outcome) {
    std::vector<Stream> streams;
    if (!outcome.Ok() || !outcome.facts) return streams;
    const facts::FileFacts& facts = *outcome.facts;
    for (std::size_t j = 0; j < facts.streams.size(); ++j) {
        const facts::FileStream& each = facts.streams[j];
        const StreamInfo& record = each.record;
        // The report gives other kinds no section either.
        if (record.kind != StreamKind::Video && record.kind != StreamKind::Audio) continue;
        const StreamFacts& headers = each.headers;
        Stream stream;
        stream.kind = record.kind;
        // Numbered by position among all streams, not among the ones kept, so numbers can skip and
        // still find their record again.
        stream.number = static_cast<unsigned>(j + 1);
        stream.codecName = facts::FieldText(record.codecName);
        stream.codecCompany = facts::FieldText(record.codecCompany);
        stream.catalogue = CatalogueName(headers.catalogue);
        stream.hasFormat = headers.format != StreamFacts::Format::None;
        // The stream header is read only when the stream has a format, so `handler`, `rate`,
        // `scale` and `seconds` keep their defaults otherwise.
        if (stream.hasFormat) {
            stream.handler = ReadLe32<kFccHandler>(headers.streamHeader);
            stream.rate = ReadLe32<kDwRate>(headers.streamHeader);
            stream.scale = ReadLe32<kDwScale>(headers.streamHeader);
            stream.seconds = facts::ExactSeconds(headers.streamHeader);
        }
        if (record.kind == StreamKind::Video) {
            stream.width = record.widthOrSampleRate;
            stream.height = record.heightOrChannels;
            // A non-finite rate, such as from a zero scale, leaves the frame rate unset, so the
            // JSON gives null.
            if (std::isfinite(record.frameRate)) stream.framesPerSecond = record.frameRate;
            if (headers.format == StreamFacts::Format::Bitmap) {
                stream.codecTag = ReadLe32<kBiCompression>(headers.bitmapHeader);
                stream.bitmapWidth = ReadLeSigned32<kBiWidth>(headers.bitmapHeader);
                stream.bitmapHeight = ReadLeSigned32<kBiHeight>(headers.bitmapHeader);
            }
        } else {
            // The record keeps audio values in the width and height fields, so they are narrowed
            // to the sample rate's and channel count's own types here.
            stream.sampleRate = static_cast<std::uint32_t>(record.widthOrSampleRate);
            stream.channels = static_cast<std::uint16_t>(record.heightOrChannels);
            if (headers.format == StreamFacts::Format::Wave) {
                stream.codecTag = ReadLe16<kWFormatTag>(headers.waveFormat);
                // For the extensible tag, the tag read from the subformat replaces the generic one
                // when it can be found; otherwise the extensible tag stays.
                if (stream.codecTag == kWaveFormatExtensible && headers.waveExtension) {
                    if (const auto tag = SubFormatTag(*headers.waveExtension)) stream.codecTag = *tag;
                }
                stream.bitsPerSample = ReadLe16<kWBitsPerSample>(headers.waveFormat);
                stream.bitRate = facts::AudioBitRate(headers);
            }
        }
        stream.format = FormatOf(headers);
        // A stream name exists only when the depth walk ran and read one.
        if (each.depth && each.depth->name) stream.name = *each.depth->name;
        streams.push_back(std::move(stream));
    }
    return streams;
}

}  // namespace kelvara::inspection
