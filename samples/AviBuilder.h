#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes AVI header regions into memory: whole valid files from a description, or piece by
// piece so that a test can break exactly one thing.
namespace kelvara::samples {

class ByteWriter {
public:
    ByteWriter& Id(std::string_view fourCC);  // exactly four bytes; shorter is NUL-padded
    ByteWriter& U16(std::uint16_t value);
    ByteWriter& U32(std::uint32_t value);
    ByteWriter& Zeros(std::size_t count);
    ByteWriter& Bytes(const std::vector<std::uint8_t>& bytes);
    void PatchU32(std::size_t at, std::uint32_t value);
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// VIDEO_PROP_HEADER with one field description per field.
struct VideoProperties {
    std::uint32_t videoStandard = 0;
    std::uint32_t verticalRefreshRate = 25;
    std::uint16_t aspectX = 4, aspectY = 3;
    std::uint32_t frameWidth = 320, frameHeight = 240;
    std::uint32_t fieldsPerFrame = 1;
};

struct StreamLayout {
    std::string fccType = "vids";
    std::string fccHandler = "DIB ";
    std::optional<std::string> compression;  // the bitmap header's; none: the handler
    std::uint32_t scale = 1;
    std::uint32_t rate = 25;
    std::uint32_t length = 0;
    std::uint32_t streamHeaderSize = 56;  // the standard record with its frame rectangle
    // Video format chunk
    std::uint32_t bitmapWidth = 0;
    std::uint32_t bitmapHeight = 0;
    // Audio format chunk
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 44100;
    std::uint32_t formatSize = 0;  // 0: 40 for video, 18 (40 with a sub-format) for audio
    // WAVE_FORMAT_EXTENSIBLE's extension (cbSize 22) with this tag in a KSDATAFORMAT GUID.
    std::optional<std::uint16_t> subFormatTag;
    std::string name;              // written as a "strn" chunk when not empty (with its NUL)
    // Audio: 0 gives channels x 2 bytes, and samples per second times that.
    std::uint16_t blockAlign = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::int64_t sampleSize = -1;  // the stream header's; -1: 0 for video, 4 for audio
    // OpenDML super index ("indx") with this many entries in use, room for as many.
    std::optional<std::uint32_t> superIndexEntries;
    std::optional<VideoProperties> videoProperties;  // a "vprp" chunk
    std::optional<std::uint32_t> strdSize;           // a "strd" chunk of zeros
};

struct FileLayout {
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::uint32_t mainHeaderSize = 56;
    std::int64_t streamCount = -1;  // -1: the number of stream layouts
    std::vector<StreamLayout> streams;
    std::size_t moviPayload = 0;  // bytes of a "movi" list after the header list
    std::uint32_t flags = 0x10;   // the main header's: AVIF_HASINDEX
    std::uint32_t totalFrames = 0;
    std::uint32_t microSecPerFrame = 40000;
    std::optional<std::uint32_t> odmlTotalFrames;  // "LIST odml" with "dmlh" at the end of "hdrl"
    std::string headerListIdit;                    // "IDIT" in "hdrl" after the last stream list
    // Top level between "hdrl" and "movi": "LIST INFO" with these tags (texts written with a
    // NUL, and padded), then "IDIT", then whatever bytes `beforeMovi` holds (vendor lists).
    std::vector<std::pair<std::string, std::string>> info;
    std::string idit;
    std::vector<std::uint8_t> beforeMovi;
    std::optional<std::uint32_t> idx1Entries = 0;  // an "idx1" after "movi"; none without
    // Further RIFF "AVIX" chunks, each a "LIST movi" with this many bytes of payload.
    std::vector<std::size_t> avixPayloads;
};

StreamLayout VideoStream(std::string_view handler, std::uint32_t rate, std::uint32_t scale,
                       std::uint32_t length);
StreamLayout AudioStream(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t samplesPerSec);

// The four bytes "LIST", its size, "strl" and the chunks of one stream.
std::vector<std::uint8_t> StreamList(const StreamLayout& stream);

// "RIFF" size "AVI " "LIST" size "hdrl" "avih" n and the main header, without stream lists.
std::vector<std::uint8_t> HeaderChain(std::uint32_t streamCount, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t mainHeaderSize = 56, std::uint32_t flags = 0x10,
                                      std::uint32_t totalFrames = 0,
                                      std::uint32_t microSecPerFrame = 40000);

// A chunk: id, size, payload and RIFF's pad byte after an odd size.
std::vector<std::uint8_t> Chunk(std::string_view id, const std::vector<std::uint8_t>& payload);
// A list: "LIST", size, type and the chunks.
std::vector<std::uint8_t> List(std::string_view type, const std::vector<std::uint8_t>& chunks);

std::vector<std::uint8_t> BuildAvi(const FileLayout& layout);

// The report's two-stream example: 320x240 Indeo 5 video at 2997/100 frames per second for
// 0:01:30, and mono 22,050 Hz PCM.
std::vector<std::uint8_t> TwoStreamExampleAvi();

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second);

// Writes the bytes to `path`, replacing it; throws std::runtime_error on failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kelvara::samples
