#include "reader/AviHeaderReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "codecs/StreamCodecName.h"
#include "reader/FourCC.h"

namespace kelvara {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The difference "n - fixed" of the format, in 32-bit arithmetic that wraps.
constexpr std::int32_t WrappedDifference(std::int32_t n, std::uint32_t fixed) {
    return AsSigned32(static_cast<std::uint32_t>(n) - fixed);
}

// Growth step cap, so that the array never holds much more than the lists walked so far.
constexpr std::size_t kMaxGrowthRecords = 4096;

// What stood where an identifier was expected: the four bytes, or where the file ended.
std::string FoundText(const FourCC& identifier, std::uint32_t arrived, std::uint64_t at) {
    if (arrived < identifier.bytes.size()) return "the file ends at byte " + std::to_string(at + arrived);
    return "found \"" + FourCCText(identifier.bytes.data()) + "\"";
}

std::string StreamText(std::int32_t index) { return "stream " + std::to_string(std::int64_t{index} + 1); }

}  // namespace

std::optional<std::uint16_t> SubFormatTag(const WaveExtensionRecord& extension) {
    return SubFormatGuidTag(extension.data() + kSubFormat);
}

AviHeaderReader::~AviHeaderReader() = default;

bool AviHeaderReader::Open(const char* fileName, std::uint32_t openFlags,
                           platform::FileException* error) {
    return File::Open(fileName, openFlags, error);
}

void AviHeaderReader::Close() {
    mainHeader.fill(0);
    riffSize = 0;
    headerListSize = 0;
    facts.clear();
    stopReason.clear();
    streams.reset();
    streamsWalked = 0;
    streamsCapacity = 0;
    File::Close();
}

bool AviHeaderReader::ReadMainHeader() {
    stopReason.clear();
    FourCC identifier{};
    SizeRecord size{};
    std::uint64_t identifierAt = 0;
    std::uint32_t arrived = 0;
    auto readIdentifier = [&](const FourCC& expected) {
        identifierAt = GetPosition();
        arrived = Read(identifier.bytes.data(), 4);
        return identifier.MatchesIgnoringCase(expected);
    };
    auto missing = [&](std::string_view what, std::uint64_t at) {
        return Stop("no " + std::string(what) + " at byte " + std::to_string(at) + " (" +
                    FoundText(identifier, arrived, identifierAt) + ")");
    };
    // The fixed start of the chain comes in one read; then everything up to the end of the
    // header list, which holds the main header and every stream list and nothing of the frames.
    SetReadAhead(kChainStartBytes);
    if (!readIdentifier(kRiffId)) return missing("RIFF header", identifierAt);
    Read(size.data(), size.size());
    riffSize = ReadLe32<0>(size);  // not used by the walk; kept for what a caller checks
    if (!readIdentifier(kAviFormId)) return missing("AVI form type", identifierAt);
    if (!readIdentifier(kListId)) return missing("hdrl list", identifierAt);
    const std::uint64_t listAt = identifierAt;
    Read(size.data(), size.size());  // header list size: only bounds what is read ahead
    headerListSize = ReadLe32<0>(size);
    SetReadAhead(GetPosition() + headerListSize);
    if (!readIdentifier(kHdrlId)) {
        if (arrived < 4) return missing("hdrl list", listAt);
        return Stop("no hdrl list at byte " + std::to_string(listAt) + " (found a \"" +
                    FourCCText(identifier.bytes.data()) + "\" list)");
    }
    if (!readIdentifier(kAvihId)) return missing("avih main header", identifierAt);
    Read(size.data(), size.size());
    const std::int32_t avihSize = ReadLeSigned32<0>(size);
    Read(mainHeader.data(), mainHeader.size());
    if (avihSize != static_cast<std::int32_t>(kMainHeaderBytes)) {
        // Forward past a longer chunk, back over what a shorter one did not hold.
        Seek(WrappedDifference(avihSize, kMainHeaderBytes), SeekPosition::current);
    }
    return true;
}

bool AviHeaderReader::ReadStreamHeaders() {
    stopReason.clear();
    const std::int32_t count = ReadLeSigned32<kDwStreams>(mainHeader);
    if (count == 0) {
        return true;
    }
    // 2^31 streams and more would need gigabytes of stream lists: the header is damaged.
    if (count < 0) {
        return Stop("a stream count of " + std::to_string(count) + " in the main header");
    }
    anyIdentifierRead = false;
    for (std::int32_t i = 0; i < count; ++i) {
        AppendZeroRecord();
        if (!ReadStreamList(i)) {
            return false;
        }
    }
    return true;
}

const StreamInfo* AviHeaderReader::GetStreams(std::int32_t& count) const {
    count = ReadLeSigned32<kDwStreams>(mainHeader);
    return streams.get();
}

void AviHeaderReader::AppendZeroRecord() {
    if (streamsWalked == streamsCapacity) {
        const std::int32_t count = ReadLeSigned32<kDwStreams>(mainHeader);
        const std::size_t wanted = std::min<std::size_t>(
            static_cast<std::size_t>(count),
            streamsCapacity + std::clamp<std::size_t>(streamsCapacity, 16, kMaxGrowthRecords));
        // Records are plain bytes, so realloc may move them; large blocks grow in place.
        void* grown = std::realloc(streams.get(), wanted * sizeof(StreamInfo));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        (void)streams.release();
        streams.reset(static_cast<StreamInfo*>(grown));
        streamsCapacity = wanted;
    }
    streams.get()[streamsWalked] = StreamInfo{};
    facts.emplace_back();
    ++streamsWalked;
}

bool AviHeaderReader::Stop(std::string reason) {
    stopReason = std::move(reason);
    return false;
}

bool AviHeaderReader::NoteIdentifierAt(std::uint64_t position) {
    if (anyIdentifierRead && position <= lastIdentifierAt) {
        return false;
    }
    anyIdentifierRead = true;
    lastIdentifierAt = position;
    return true;
}

bool AviHeaderReader::ReadStreamList(std::int32_t index) {
    StreamInfo& record = streams.get()[index];
    // The buffers of one list walk: zero before their first read, reused by every read, so
    // a read at the end of the file leaves the previous contents in place.
    FourCC identifier{};
    SizeRecord size{};
    StreamHeaderRecord streamHeader{};
    VideoFormatRecord videoFormat{};
    AudioFormatRecord audioFormat{};
    WaveExtensionRecord waveExtension{};
    bool extensionRead = false;

    const std::uint64_t listAt = GetPosition();
    const std::uint32_t arrived = Read(identifier.bytes.data(), 4);
    const std::uint64_t lastAt = lastIdentifierAt;
    if (!identifier.MatchesIgnoringCase(kListId)) {
        return Stop("no stream list for " + StreamText(index) + " at byte " + std::to_string(listAt) + " (" +
                    FoundText(identifier, arrived, listAt) + ")");
    }
    if (!NoteIdentifierAt(listAt)) {
        return Stop("the stream list of " + StreamText(index) + " at byte " + std::to_string(listAt) +
                    " is not beyond the chunk read before it, at byte " + std::to_string(lastAt));
    }
    Read(size.data(), size.size());
    const std::int32_t listSize = ReadLeSigned32<0>(size);
    // A negative size would send the walk back before its own start.
    if (listSize < 0) {
        return Stop("the stream list of " + StreamText(index) + " at byte " + std::to_string(listAt) +
                    " has a negative size (" + std::to_string(listSize) + ")");
    }
    // A chunk of this list, for the reasons below.
    auto chunkText = [&](std::uint64_t at) {
        return "the \"" + FourCCText(identifier.bytes.data()) + "\" chunk of " + StreamText(index) + " at byte " +
               std::to_string(at);
    };

    auto fillAsVideo = [&] {
        record.kind = StreamKind::Video;
        record.widthOrSampleRate = ReadLeSigned32<kDwWidth>(mainHeader);
        record.heightOrChannels = ReadLeSigned32<kDwHeight>(mainHeader);
        const std::uint32_t rate = ReadLe32<kDwRate>(streamHeader);
        const std::uint32_t scale = ReadLe32<kDwScale>(streamHeader);
        if (scale != 0) {
            record.frameRate = static_cast<double>(rate) / static_cast<double>(scale);
        } else {
            record.frameRate = rate != 0 ? std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::quiet_NaN();
        }
        FormatDuration(streamHeader, record.durationText);
        StreamFacts& kept = facts[static_cast<std::size_t>(index)];
        kept.catalogue = NameVideoCodec(streamHeader.data() + kFccHandler, videoFormat.data() + kBiCompression,
                                        record.codecName, record.codecCompany);
        kept.format = StreamFacts::Format::Bitmap;
        kept.streamHeader = streamHeader;
        kept.bitmapHeader = videoFormat;
    };
    auto fillAsAudio = [&] {
        record.kind = StreamKind::Audio;
        record.widthOrSampleRate = ReadLeSigned32<kNSamplesPerSec>(audioFormat);
        record.heightOrChannels = ReadLe16<kNChannels>(audioFormat);
        StreamFacts& kept = facts[static_cast<std::size_t>(index)];
        kept.waveExtension = extensionRead ? std::optional(waveExtension) : std::nullopt;
        const std::uint8_t* subFormat = kept.waveExtension ? kept.waveExtension->data() + kSubFormat : nullptr;
        kept.catalogue = NameAudioFormat(ReadLe16<kWFormatTag>(audioFormat), subFormat, record.codecName,
                                         record.codecCompany);
        kept.format = StreamFacts::Format::Wave;
        kept.streamHeader = streamHeader;
        kept.waveFormat = audioFormat;
    };

    std::int32_t consumed = 0;
    while (consumed < listSize) {
        const std::uint64_t stepAt = GetPosition();
        const bool atEnd = Read(identifier.bytes.data(), 4) == 0;
        const std::uint64_t previousAt = lastIdentifierAt;
        if (!atEnd && !NoteIdentifierAt(stepAt)) {
            return Stop(chunkText(stepAt) + " is not beyond the chunk read before it, at byte " +
                        std::to_string(previousAt));
        }
        // What the step adds to `consumed` (the sum of the 32-bit amounts, identifier
        // included) and the relative skip it makes after its reads.
        std::int64_t advance = 4;
        std::int32_t skip = 0;
        enum class Fill { None, Video, Audio } fill = Fill::None;
        std::int32_t chunkSize = 0;
        std::int32_t extensionSeekBack = 0;  // bytes of the extension read beyond the record
        auto readChunkSize = [&] {
            Read(size.data(), size.size());
            chunkSize = ReadLeSigned32<0>(size);
        };

        if (identifier.MatchesIgnoringCase(kStrlId)) {
            // the list type, or a stray "strl": four bytes and nothing more
        } else if (identifier.MatchesIgnoringCase(kStrhId)) {
            readChunkSize();
            Read(streamHeader.data(), streamHeader.size());
            advance += 4 + kStreamHeaderBytes;
            if (chunkSize != static_cast<std::int32_t>(kStreamHeaderBytes)) {
                skip = WrappedDifference(chunkSize, kStreamHeaderBytes);
            }
        } else if (identifier.MatchesIgnoringCase(kStrfId)) {
            readChunkSize();
            advance += 4;
            const FourCC streamType{{streamHeader[kFccType], streamHeader[kFccType + 1],
                                     streamHeader[kFccType + 2], streamHeader[kFccType + 3]}};
            if (streamType == kVideoStreamType) {
                Read(videoFormat.data(), videoFormat.size());
                advance += kVideoFormatBytes;
                if (chunkSize != static_cast<std::int32_t>(kVideoFormatBytes)) {
                    skip = WrappedDifference(chunkSize, kVideoFormatBytes);
                }
                fill = Fill::Video;
            } else {
                // A 16-byte PCM WAVEFORMAT is over-read by 4 bytes; the skip steps back so the
                // next chunk starts where its size says.
                const std::size_t arrived = Read(audioFormat.data(), audioFormat.size());
                advance += kAudioFormatBytes;
                if (chunkSize != static_cast<std::int32_t>(kAudioFormatBytes)) {
                    skip = WrappedDifference(chunkSize, kAudioFormatBytes);
                }
                fill = Fill::Audio;
                extensionRead = false;
                // WAVE_FORMAT_EXTENSIBLE names its format in the extension that follows, in the
                // same chunk. The skip is then shortened by what arrived, so the walk goes on
                // exactly where it would have.
                if (arrived == kAudioFormatBytes &&
                    ReadLe16<kWFormatTag>(audioFormat) == kWaveFormatExtensible &&
                    ReadLe16<kCbSize>(audioFormat) >= kWaveExtensionChunkBytes - kWaveFormatExBytes &&
                    chunkSize >= static_cast<std::int32_t>(kWaveExtensionChunkBytes)) {
                    const std::size_t more = Read(waveExtension.data(), waveExtension.size());
                    extensionRead = more == waveExtension.size();
                    extensionSeekBack = static_cast<std::int32_t>(more);
                }
            }
        } else if (identifier.MatchesIgnoringCase(kStrnId) || identifier.MatchesIgnoringCase(kJunkId)) {
            readChunkSize();
            advance += 4;
            skip = chunkSize;
        } else {
            // Unknown identifier: pass over the rest of the list.
            skip = static_cast<std::int32_t>(std::int64_t{listSize} - consumed - 4);
        }
        advance += skip;

        // A step that does not move the walk forward, or whose sum would wrap past the largest
        // 32-bit size, would never let the walk reach the list's end: the list is damaged.
        if (advance <= 0) {
            return Stop(chunkText(stepAt) + " has a size (" + std::to_string(chunkSize) +
                        ") that leads the walk back");
        }
        if (consumed + advance > kInt32Max) {
            return Stop(chunkText(stepAt) + " has a size (" + std::to_string(chunkSize) +
                        ") that takes its list past 2147483647 bytes");
        }
        if (skip != extensionSeekBack) {
            Seek(std::int64_t{skip} - extensionSeekBack, SeekPosition::current);
        }
        extensionSeekBack = 0;
        if (fill == Fill::Video) {
            fillAsVideo();
        } else if (fill == Fill::Audio) {
            fillAsAudio();
        }
        consumed = static_cast<std::int32_t>(consumed + advance);

        // Past the end of the file nothing arrives, so every following step repeats this one
        // exactly (same identifier, size and records) for as long as it starts past the end.
        // Take all those repeats at once instead of one read at a time.
        if (atEnd && consumed < listSize) {
            const std::uint64_t length = GetLength();
            const std::uint64_t position = GetPosition();
            if (position >= length) {
                std::int64_t repeats = (std::int64_t{listSize} - consumed + advance - 1) / advance;
                if (skip < 0) {
                    const auto back = static_cast<std::uint64_t>(-std::int64_t{skip});
                    repeats = std::min<std::int64_t>(
                        repeats, static_cast<std::int64_t>((position - length) / back + 1));
                }
                if (consumed + repeats * advance > kInt32Max) {
                    return Stop("the stream list of " + StreamText(index) + " at byte " + std::to_string(listAt) +
                                " runs past the end of the file, at byte " + std::to_string(length) +
                                ", and past 2147483647 bytes");
                }
                if (skip != 0) {
                    Seek(repeats * skip, SeekPosition::current);
                }
                consumed = static_cast<std::int32_t>(consumed + repeats * advance);
            }
        }
    }
    if (consumed > listSize) {
        Seek(std::int64_t{listSize} - consumed, SeekPosition::current);
    }
    return true;
}

std::optional<std::uint64_t> AviHeaderReader::RunningSeconds(const StreamHeaderRecord& header) {
    const std::uint32_t rate = ReadLe32<kDwRate>(header);
    const std::uint32_t scale = ReadLe32<kDwScale>(header);
    const std::uint32_t length = ReadLe32<kDwLength>(header);
    if (rate == 0 || scale == 0) {
        return std::nullopt;
    }
    // Whole seconds at the true rate, exactly: the product needs 64 bits, and rounding down
    // keeps every whole-rate stream's time as the whole-rate count gave it.
    const std::uint64_t seconds = std::uint64_t{length} * scale / rate;
    if (seconds / 3600 > 999) {
        return std::nullopt;
    }
    return seconds;
}

void AviHeaderReader::FormatDuration(const StreamHeaderRecord& header, char (&durationText)[10]) {
    static constexpr char kUnknown[] = "Unknown";
    const std::optional<std::uint64_t> seconds = RunningSeconds(header);
    if (!seconds) {
        std::memcpy(durationText, kUnknown, sizeof kUnknown);
        return;
    }
    std::snprintf(durationText, sizeof durationText, "%u:%02u:%02u", static_cast<unsigned>(*seconds / 3600),
                  static_cast<unsigned>(*seconds % 3600 / 60), static_cast<unsigned>(*seconds % 60));
}

}  // namespace kelvara
