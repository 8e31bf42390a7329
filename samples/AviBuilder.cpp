/*
 * ByteWriter appends little-endian fields to a growing byte vector, and the free functions build
 * RIFF pieces from it: StreamList for one stream's "strl" list, HeaderChain for the file's opening
 * through the main header, and Chunk and List to wrap payloads. BuildAvi joins these in file
 * order. It writes each enclosing size as 0 and patches it once the bytes it covers are in place.
 * Most sizes and counts come straight from the layout, so a test can make one of them inconsistent
 * and keep the rest valid.
 */
#include "samples/AviBuilder.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kelvara::samples {

// Always writes four bytes: characters past the fourth are dropped, and a shorter id is
// NUL-padded, so "ab" gives 'a', 'b', 0, 0.
ByteWriter& ByteWriter::Id(std::string_view fourCC) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes_.push_back(i < fourCC.size() ? static_cast<std::uint8_t>(fourCC[i]) : 0);
    }
    return *this;
}

// Low byte first: 0x1234 gives 0x34, then 0x12.
ByteWriter& ByteWriter::U16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

ByteWriter& ByteWriter::Bytes(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Overwrites bytes already written; at() throws std::out_of_range if the four bytes reach past the
// end.
void ByteWriter::PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

StreamLayout VideoStream(std::string_view handler, std::uint32_t rate, std::uint32_t scale,
                       std::uint32_t length) {
    StreamLayout stream;
    stream.fccType = "vids";
    stream.fccHandler = std::string(handler);
    stream.rate = rate;
    stream.scale = scale;
    stream.length = length;
    return stream;
}

StreamLayout AudioStream(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t samplesPerSec) {
    StreamLayout stream;
    stream.fccType = "auds";
    // Audio streams get four NUL bytes as their handler.
    stream.fccHandler = std::string(4, '\0');
    stream.formatTag = formatTag;
    stream.channels = channels;
    stream.samplesPerSec = samplesPerSec;
    stream.scale = 1;
    // Rate over scale is samplesPerSec over 1: one tick per sample.
    stream.rate = samplesPerSec;
    return stream;
}

std::vector<std::uint8_t> StreamList(const StreamLayout& stream) {
    const bool video = stream.fccType == "vids";
    ByteWriter list;
    // The list size starts as 0 and is patched at the end, after every chunk of the stream is
    // appended.
    list.Id("LIST").U32(0).Id("strl");

    // AVIStreamHeader: type, handler, flags, priority+language, initial frames, scale, rate,
    // start, length, suggested buffer size, quality, sample size, frame rectangle.
    ByteWriter header;
    header.Id(stream.fccType).Id(stream.fccHandler).U32(0).U32(0).U32(0);
    header.U32(stream.scale).U32(stream.rate).U32(0).U32(stream.length).U32(0).U32(0xFFFFFFFF);
    // A negative sampleSize picks the type's default. Zeros(8) is the frame rectangle, which
    // brings the written record to exactly 56 bytes.
    header.U32(stream.sampleSize >= 0 ? static_cast<std::uint32_t>(stream.sampleSize) : video ? 0 : 4).Zeros(8);
    std::vector<std::uint8_t> headerBytes = header.bytes();
    // Truncating or zero-padding to streamHeaderSize keeps the chunk's size field equal to the
    // bytes that follow, whatever size a test asks for.
    headerBytes.resize(stream.streamHeaderSize, 0);
    list.Id("strh").U32(stream.streamHeaderSize).Bytes(headerBytes);

    ByteWriter format;
    if (video) {
        // BITMAPINFOHEADER
        format.U32(40).U32(stream.bitmapWidth).U32(stream.bitmapHeight).U16(1).U16(24);
        // Image size is width × height × 3 for 24 bits per pixel, so 640×480 gives 921600. The 16
        // zero bytes finish the 40-byte header.
        format.Id(stream.compression.value_or(stream.fccHandler)).U32(stream.bitmapWidth * stream.bitmapHeight * 3).Zeros(16);
    } else {
        // WAVEFORMATEX with cbSize 0
        const std::uint32_t blockAlign = stream.blockAlign != 0 ? stream.blockAlign : stream.channels * 2u;
        // With the defaults for stereo 44100 Hz, blockAlign is 4 and avgBytes is 176400. The cast
        // below keeps only the low 16 bits of blockAlign.
        const std::uint32_t avgBytes = stream.avgBytesPerSec != 0 ? stream.avgBytesPerSec : stream.samplesPerSec * blockAlign;
        format.U16(stream.formatTag).U16(stream.channels).U32(stream.samplesPerSec);
        format.U32(avgBytes).U16(static_cast<std::uint16_t>(blockAlign)).U16(16);
        if (stream.subFormatTag) {
            // valid bits, channel mask, then the GUID {tag-0000-0010-8000-00AA00389B71}
            format.U16(22).U16(16).U32(3).U16(*stream.subFormatTag).U16(0).U16(0).U16(0x0010);
            format.Bytes({0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
        } else {
            format.U16(0);
        }
    }
    std::vector<std::uint8_t> formatBytes = format.bytes();
    // An explicit formatSize truncates or zero-pads what was written. For example, 30 pads the 18
    // audio bytes with 12 zeros.
    const std::uint32_t formatSize = stream.formatSize != 0 ? stream.formatSize
                                     : video || stream.subFormatTag ? 40
                                                                    : 18;
    formatBytes.resize(formatSize, 0);
    list.Id("strf").U32(formatSize).Bytes(formatBytes);
    // The size field stays odd; the pad byte follows the chunk and is not counted.
    if (formatSize % 2 != 0) {
        list.Zeros(1);  // RIFF pads odd chunks
    }

    if (stream.strdSize) {
        list.Bytes(Chunk("strd", std::vector<std::uint8_t>(*stream.strdSize, 0)));
    }
    if (!stream.name.empty()) {
        std::vector<std::uint8_t> name(stream.name.begin(), stream.name.end());
        name.push_back(0);
        // The size counts the NUL, so "Video" gives 6 and needs no pad byte.
        list.Id("strn").U32(static_cast<std::uint32_t>(name.size())).Bytes(name);
        if (name.size() % 2 != 0) {
            list.Zeros(1);
        }
    }
    if (stream.superIndexEntries) {
        // AVISUPERINDEX: 4 longs per entry, an index of indexes, entries in use, chunk id, reserved.
        ByteWriter index;
        // The chunk id names stream 00 for video and 01 for any other type, whatever the stream's
        // place in the file.
        index.U16(4).Zeros(1).Zeros(1).U32(*stream.superIndexEntries).Id(video ? "00dc" : "01wb").Zeros(12);
        // Each entry is 16 zero bytes, four longs, so nEntriesInUse entries fill exactly the room
        // written.
        for (std::uint32_t i = 0; i < *stream.superIndexEntries; ++i) index.Zeros(16);
        list.Bytes(Chunk("indx", index.bytes()));
    }
    if (stream.videoProperties) {
        const VideoProperties& p = *stream.videoProperties;
        ByteWriter properties;
        properties.U32(0).U32(p.videoStandard).U32(p.verticalRefreshRate).U32(p.frameWidth).U32(p.frameHeight);
        properties.U16(p.aspectY).U16(p.aspectX).U32(p.frameWidth).U32(p.frameHeight).U32(p.fieldsPerFrame);
        // With fieldsPerFrame 0 the loop does not run, so the divisions never see zero. With 2
        // fields of a 480-line frame, each field is 240 lines.
        for (std::uint32_t field = 0; field < p.fieldsPerFrame; ++field) {
            // compressed and valid bitmap sizes, offsets: enough for a reader that checks the count
            properties.U32(p.frameHeight / p.fieldsPerFrame).U32(p.frameWidth).U32(p.frameHeight / p.fieldsPerFrame);
            properties.U32(p.frameWidth).U32(0).U32(0).U32(0).U32(field);
        }
        list.Bytes(Chunk("vprp", properties.bytes()));
    }
    // The size excludes the 8 bytes of "LIST" and the size field itself.
    list.PatchU32(4, static_cast<std::uint32_t>(list.size() - 8));
    return list.bytes();
}

std::vector<std::uint8_t> Chunk(std::string_view id, const std::vector<std::uint8_t>& payload) {
    ByteWriter chunk;
    // The size field counts the payload only, not the pad byte.
    chunk.Id(id).U32(static_cast<std::uint32_t>(payload.size())).Bytes(payload);
    if (payload.size() % 2 != 0) chunk.Zeros(1);
    return chunk.bytes();
}

std::vector<std::uint8_t> List(std::string_view type, const std::vector<std::uint8_t>& chunks) {
    ByteWriter list;
    // The size counts the four-byte type plus the chunks, which must already carry their own pad
    // bytes.
    list.Id("LIST").U32(static_cast<std::uint32_t>(4 + chunks.size())).Id(type).Bytes(chunks);
    return list.bytes();
}

std::vector<std::uint8_t> HeaderChain(std::uint32_t streamCount, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t mainHeaderSize, std::uint32_t flags, std::uint32_t totalFrames,
                                      std::uint32_t microSecPerFrame) {
    ByteWriter chain;
    // The RIFF size at offset 4 and the hdrl size at offset 16 are written as 0 for BuildAvi to
    // patch.
    chain.Id("RIFF").U32(0).Id("AVI ").Id("LIST").U32(0).Id("hdrl").Id("avih").U32(mainHeaderSize);
    // MainAVIHeader: microseconds per frame, max bytes per second, padding, flags, total
    // frames, initial frames, streams, suggested buffer size, width, height, reserved.
    ByteWriter header;
    header.U32(microSecPerFrame).U32(0).U32(0).U32(flags).U32(totalFrames).U32(0).U32(streamCount).U32(0);
    header.U32(width).U32(height).Zeros(16);
    std::vector<std::uint8_t> headerBytes = header.bytes();
    // Ten longs plus 16 reserved bytes make 56; any other mainHeaderSize truncates or zero-pads,
    // and the avih size field already says that size.
    headerBytes.resize(mainHeaderSize, 0);
    chain.Bytes(headerBytes);
    return chain.bytes();
}

std::vector<std::uint8_t> BuildAvi(const FileLayout& layout) {
    // A non-negative streamCount is written as given, even when it differs from the number of
    // stream lists.
    const auto count = layout.streamCount >= 0 ? static_cast<std::uint32_t>(layout.streamCount)
                                             : static_cast<std::uint32_t>(layout.streams.size());
    ByteWriter file;
    file.Bytes(HeaderChain(count, layout.width, layout.height, layout.mainHeaderSize, layout.flags, layout.totalFrames,
                            layout.microSecPerFrame));
    for (const StreamLayout& stream : layout.streams) {
        file.Bytes(StreamList(stream));
    }
    if (layout.odmlTotalFrames) {
        ByteWriter dmlh;
        // Total frames, then 244 zero bytes: 248 bytes in all.
        dmlh.U32(*layout.odmlTotalFrames).Zeros(244);
        file.Bytes(List("odml", Chunk("dmlh", dmlh.bytes())));
    }
    if (!layout.headerListIdit.empty()) {
        file.Bytes(Chunk("IDIT", std::vector<std::uint8_t>(layout.headerListIdit.begin(), layout.headerListIdit.end())));
    }
    // The hdrl size covers everything after its size field, which ends at byte 20. The INFO list,
    // IDIT and movi appended below lie outside hdrl.
    file.PatchU32(16, static_cast<std::uint32_t>(file.size() - 20));  // hdrl list size
    if (!layout.info.empty()) {
        ByteWriter tags;
        for (const auto& [id, text] : layout.info) {
            std::vector<std::uint8_t> bytes(text.begin(), text.end());
            bytes.push_back(0);
            tags.Bytes(Chunk(id, bytes));
        }
        file.Bytes(List("INFO", tags.bytes()));
    }
    if (!layout.idit.empty()) {
        file.Bytes(Chunk("IDIT", std::vector<std::uint8_t>(layout.idit.begin(), layout.idit.end())));
    }
    file.Bytes(layout.beforeMovi);
    // The list size counts "movi" plus moviPayload zero bytes.
    file.Id("LIST").U32(static_cast<std::uint32_t>(4 + layout.moviPayload)).Id("movi").Zeros(layout.moviPayload);
    if (layout.idx1Entries) {
        // The multiplication is done in std::size_t, so large counts do not wrap at 32 bits. An
        // entry count of 0 still writes an empty idx1; only an empty optional omits it.
        file.Bytes(Chunk("idx1", std::vector<std::uint8_t>(std::size_t{*layout.idx1Entries} * 16, 0)));
    }
    // Patched before the AVIX segments are appended, so the first RIFF's size covers only itself.
    file.PatchU32(4, static_cast<std::uint32_t>(file.size() - 8));
    for (const std::size_t payload : layout.avixPayloads) {
        const std::vector<std::uint8_t> movi = List("movi", std::vector<std::uint8_t>(payload, 0));
        // Each segment's size counts "AVIX" plus its movi list.
        file.Id("RIFF").U32(static_cast<std::uint32_t>(4 + movi.size())).Id("AVIX").Bytes(movi);
    }
    return file.bytes();
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The deleter closes the file on every path, including the throw below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    // Checking fflush makes buffered write errors surface here rather than being lost.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() ||
        std::fflush(out.get()) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::uint8_t> TwoStreamExampleAvi() {
    FileLayout layout;
    layout.width = 320;
    layout.height = 240;
    // Rate over scale is 2997/100, 29.97 frames per second, for 2610 frames. The audio is PCM tag
    // 1.
    layout.streams = {VideoStream("IV50", 2997, 100, 2610), AudioStream(0x0001, 1, 22050)};
    return BuildAvi(layout);
}

}  // namespace kelvara::samples
