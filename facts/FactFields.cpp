/*
 * Turns one file's header records and depth-walk facts into named Fields, one function per record
 * or group, each reading its values at the record's offsets and adding them in a fixed order.
 * Unsigned header values are widened to uint64 and signed ones (width, height, quality) to int64,
 * so the variant keeps their sign. Facts the walk may not have reached become Null rather than
 * false or zero, and IncompleteFactsOf gives a single reason when reading stopped early.
 */
#include "facts/FactFields.h"

#include <cstdio>

#include "facts/Findings.h"
#include "reader/AviRecords.h"
#include "report/Texts.h"

namespace kelvara::facts {

Fields MainHeaderFields(const MainHeaderRecord& header) {
    // Read once; each named flag below is one bit of it, and bits not listed are not reported.
    const std::uint32_t flags = ReadLe32<kDwAvihFlags>(header);
    Fields fields;
    fields.Add("microsecondsPerFrame", std::uint64_t{ReadLe32<kDwMicroSecPerFrame>(header)})
        .Add("maxBytesPerSecond", std::uint64_t{ReadLe32<kDwMaxBytesPerSec>(header)})
        .Add("totalFrames", std::uint64_t{ReadLe32<kDwTotalFrames>(header)})
        .Add("streams", std::uint64_t{ReadLe32<kDwStreams>(header)})
        .Add("width", std::int64_t{ReadLeSigned32<kDwWidth>(header)})
        .Add("height", std::int64_t{ReadLeSigned32<kDwHeight>(header)})
        .Add("flags", Flags{{"hasIndex", (flags & 0x10) != 0},
                            {"mustUseIndex", (flags & 0x20) != 0},
                            {"interleaved", (flags & 0x100) != 0},
                            {"trustChunkType", (flags & 0x800) != 0},
                            {"wasCaptureFile", (flags & 0x10000) != 0},
                            {"copyrighted", (flags & 0x20000) != 0}});
    return fields;
}

Fields StreamHeaderFields(const StreamHeaderRecord& header) {
    Fields fields;
    fields.Add("type", FourCCText(header.data() + kFccType))
        .Add("handler", FourCCText(header.data() + kFccHandler))
        .Add("flags", std::uint64_t{ReadLe32<kDwStrhFlags>(header)})
        .Add("priority", std::uint64_t{ReadLe16<kWPriority>(header)})
        .Add("language", std::uint64_t{ReadLe16<kWLanguage>(header)})
        .Add("initialFrames", std::uint64_t{ReadLe32<kDwInitialFrames>(header)})
        .Add("scale", std::uint64_t{ReadLe32<kDwScale>(header)})
        .Add("rate", std::uint64_t{ReadLe32<kDwRate>(header)})
        .Add("start", std::uint64_t{ReadLe32<kDwStart>(header)})
        .Add("length", std::uint64_t{ReadLe32<kDwLength>(header)})
        .Add("suggestedBufferSize", std::uint64_t{ReadLe32<kDwSuggestedBufferSize>(header)})
        .Add("quality", std::int64_t{ReadLeSigned32<kDwQuality>(header)})
        .Add("sampleSize", std::uint64_t{ReadLe32<kDwSampleSize>(header)});
    return fields;
}

// biHeight is read signed as well, so a bottom-up or top-down sign passes through unchanged.
Fields BitmapHeaderFields(const VideoFormatRecord& bitmap) {
    Fields fields;
    fields.Add("width", std::int64_t{ReadLeSigned32<kBiWidth>(bitmap)})
        .Add("height", std::int64_t{ReadLeSigned32<kBiHeight>(bitmap)})
        .Add("planes", std::uint64_t{ReadLe16<kBiPlanes>(bitmap)})
        .Add("bitCount", std::uint64_t{ReadLe16<kBiBitCount>(bitmap)})
        .Add("compression", FourCCText(bitmap.data() + kBiCompression))
        .Add("imageSize", std::uint64_t{ReadLe32<kBiSizeImage>(bitmap)});
    return fields;
}

Fields WaveFormatFields(const AudioFormatRecord& wave) {
    char tag[8];
    // "0x%04X" of a 16-bit tag needs at most six characters and the NUL, so eight bytes hold it; a
    // tag of 1 gives "0x0001".
    std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(ReadLe16<kWFormatTag>(wave)));
    Fields fields;
    fields.Add("formatTag", std::uint64_t{ReadLe16<kWFormatTag>(wave)})
        .Add("formatTagHex", std::string(tag))
        .Add("channels", std::uint64_t{ReadLe16<kNChannels>(wave)})
        .Add("samplesPerSecond", std::uint64_t{ReadLe32<kNSamplesPerSec>(wave)})
        .Add("averageBytesPerSecond", std::uint64_t{ReadLe32<kNAvgBytesPerSec>(wave)})
        .Add("blockAlign", std::uint64_t{ReadLe16<kNBlockAlign>(wave)})
        .Add("bitsPerSample", std::uint64_t{ReadLe16<kWBitsPerSample>(wave)});
    return fields;
}

Fields VideoPropertiesFields(const VideoPropertiesRecord& properties) {
    Fields fields;
    fields.Add("displayAspectRatio", AspectRatioText(properties))
        .Add("fieldsPerFrame", std::uint64_t{ReadLe32<kNbFieldPerFrame>(properties)})
        .Add("frameWidth", std::uint64_t{ReadLe32<kDwFrameWidthInPixels>(properties)})
        .Add("frameHeight", std::uint64_t{ReadLe32<kDwFrameHeightInLines>(properties)})
        .Add("verticalRefreshRate", std::uint64_t{ReadLe32<kDwVerticalRefreshRate>(properties)})
        .Add("videoStandard", std::uint64_t{ReadLe32<kVideoStandard>(properties)});
    return fields;
}

Fields IndexFields(const FileFacts& facts) {
    // The walk sets idx1Entries only where it found idx1 after movi, as that chunk's size divided
    // by 16, so it is Null whenever idx1 is false or unread.
    Fields fields;
    // Null where its place was never read: not read is not absent.
    fields.Add("idx1", facts.depth.idx1 ? FieldValue(*facts.depth.idx1) : Null{})
        .Add("idx1Entries", facts.depth.idx1Entries ? FieldValue(std::uint64_t{*facts.depth.idx1Entries}) : Null{})
        .Add("superIndex", HasSuperIndex(facts));
    return fields;
}

Fields OpenDmlFields(const FileFacts& facts) {
    const DepthFacts& depth = facts.depth;
    // Counted through to where the chain ends, or the count is left open.
    const bool counted = depth.chainEnd != ChainEnd::NotWalked;
    Fields fields;
    // Three RIFFs ending exactly at the file's length give AtFileEnd and 3; a walk that stops at
    // kMaxRiffSegments leaves chainEnd NotWalked, so the count is Null.
    fields.Add("totalFrames", depth.dmlhTotalFrames ? FieldValue(std::uint64_t{*depth.dmlhTotalFrames}) : Null{})
        .Add("riffSegments", counted ? FieldValue(std::uint64_t{depth.riffSegments}) : Null{});
    return fields;
}

Fields InfoFields(const FileFacts& facts) {
    Fields fields;
    // Add appends, so a repeated id, such as IDIT both in hdrl and on the top level, gives two
    // entries under one name, in file order.
    for (const InfoTag& tag : facts.depth.info) fields.Add(tag.id, tag.text);
    return fields;
}

std::optional<IncompleteFacts> IncompleteFactsOf(const DepthFacts& depth) {
    // A failed read ends every later read, so it comes first where several stopped the walk.
    if (depth.readFailed) return IncompleteFacts{"read-failed", KELVARA_TEXT("Report", "a read failed; nothing after it was read")};
    // Only one reason is given even where several flags are set; none means nothing stopped the
    // walk.
    if (depth.budgetSpent) return IncompleteFacts{"budget", KELVARA_TEXT("Report", "reading stopped at the budget of 16 KiB a file")};
    if (depth.cut) return IncompleteFacts{"cut", KELVARA_TEXT("Report", "the file ends before a chunk that its headers place there")};
    return std::nullopt;
}

}  // namespace kelvara::facts
