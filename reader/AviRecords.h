#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// Fixed-size AVI records kept as the bytes that were read, decoded at named offsets.
namespace kelvara {

template <std::size_t N>
using Record = std::array<std::uint8_t, N>;

// Two and four bytes at `bytes`, for what is read at offsets known only at run time.
constexpr std::uint16_t ReadLe16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

template <std::size_t At, std::size_t N>
constexpr std::uint16_t ReadLe16(const Record<N>& record) {
    static_assert(At + 2 <= N, "field lies outside the record");
    return ReadLe16(record.data() + At);
}

constexpr std::uint32_t ReadLe32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

template <std::size_t At, std::size_t N>
constexpr std::uint32_t ReadLe32(const Record<N>& record) {
    static_assert(At + 4 <= N, "field lies outside the record");
    return ReadLe32(record.data() + At);
}

// Two's complement reinterpretation, defined for every value.
constexpr std::int32_t AsSigned32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

template <std::size_t At, std::size_t N>
constexpr std::int32_t ReadLeSigned32(const Record<N>& record) {
    return AsSigned32(ReadLe32<At>(record));
}

// "RIFF" size "AVI " "LIST" size "hdrl": the fixed start of every AVI file.
inline constexpr std::size_t kChainStartBytes = 24;

// MainAVIHeader, the payload of "avih".
inline constexpr std::size_t kMainHeaderBytes = 56;
inline constexpr std::size_t kDwMicroSecPerFrame = 0, kDwMaxBytesPerSec = 4, kDwAvihFlags = 12, kDwTotalFrames = 16;
inline constexpr std::size_t kDwStreams = 24, kDwWidth = 32, kDwHeight = 36;
using MainHeaderRecord = Record<kMainHeaderBytes>;

// AVIStreamHeader without its trailing frame rectangle, the part of "strh" that is read.
inline constexpr std::size_t kStreamHeaderBytes = 48;
inline constexpr std::size_t kFccType = 0, kFccHandler = 4, kDwScale = 20, kDwRate = 24, kDwLength = 32;
inline constexpr std::size_t kDwStrhFlags = 8, kWPriority = 12, kWLanguage = 14, kDwInitialFrames = 16, kDwStart = 28,
                             kDwSuggestedBufferSize = 36, kDwQuality = 40, kDwSampleSize = 44;
using StreamHeaderRecord = Record<kStreamHeaderBytes>;

// BITMAPINFOHEADER, read from a video "strf"; the walk itself uses none of it.
inline constexpr std::size_t kVideoFormatBytes = 40;
inline constexpr std::size_t kBiWidth = 4, kBiHeight = 8, kBiPlanes = 12, kBiBitCount = 14, kBiCompression = 16,
                             kBiSizeImage = 20;
using VideoFormatRecord = Record<kVideoFormatBytes>;

// WAVEFORMATEX (18 bytes) and the two that follow it, read from every other "strf".
inline constexpr std::size_t kAudioFormatBytes = 20;
inline constexpr std::size_t kWFormatTag = 0, kNChannels = 2, kNSamplesPerSec = 4, kNAvgBytesPerSec = 8,
                             kNBlockAlign = 12, kWBitsPerSample = 14;
using AudioFormatRecord = Record<kAudioFormatBytes>;

// WAVEFORMATEXTENSIBLE's 22 bytes after WAVEFORMATEX, kept from offset 20 of "strf" on (the 20
// bytes read before it end with cbSize and two bytes of wValidBitsPerSample).
inline constexpr std::size_t kWaveExtensionBytes = 20;
inline constexpr std::size_t kWaveFormatExBytes = 18, kWaveExtensionChunkBytes = 40;
inline constexpr std::size_t kCbSize = 16;  // in AudioFormatRecord
inline constexpr std::size_t kDwChannelMask = 0, kSubFormat = 4;  // in WaveExtensionRecord
inline constexpr std::size_t kSubFormatBytes = 16;
using WaveExtensionRecord = Record<kWaveExtensionBytes>;

// The format tag a KSDATAFORMAT SubFormat GUID (16 bytes at `guid`) carries: its first two
// bytes, where the other fourteen are the fixed tail every such GUID shares.
inline std::optional<std::uint16_t> SubFormatGuidTag(const std::uint8_t* guid) {
    static constexpr std::uint8_t kGuidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) return std::nullopt;
    return ReadLe16(guid);
}

using SizeRecord = Record<4>;

}  // namespace kelvara
