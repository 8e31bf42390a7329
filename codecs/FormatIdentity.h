#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What format a stream holds, as opposed to which product the catalogues name: a short id that
// equals FFmpeg's codec name (ffprobe's codec_name) wherever FFmpeg knows the code, so that the
// two tools' tables join, and a display name a person knows. Both point at static text.
namespace kelvara {

struct FormatIdentity {
    std::string_view id;
    std::string_view name;
};

// FourCCs as the file stores them, read little-endian: "H264" is 0x34363248.
constexpr std::uint32_t FourCCValue(const char (&code)[5]) {
    return static_cast<std::uint8_t>(code[0]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[3])) << 24;
}

// The bitmap header's compression alone, matched as FFmpeg's AVI reader matches it: the exact
// code first, then the code with ASCII letters upper-cased, first over the RIFF tags and then
// over the MOV tags. 0 (BI_RGB) and 3 (BI_BITFIELDS) are rawvideo, as for FFmpeg.
std::optional<FormatIdentity> VideoCompressionFormat(std::uint32_t biCompression);

// The format a stream header's handler names. Handlers that name an encoder or a family rather
// than a format (0, "DIB ", ffdshow's "ffds", ffvfw's "FVFW", "DIVX", which DivX 3 wrote over
// MS MPEG-4 v3 too) name none.
std::optional<FormatIdentity> VideoHandlerFormat(std::uint32_t fccHandler);

// A video stream's format: from the compression, which players decode by, and from the handler
// only where the compression is unknown. Compression 0 is rawvideo whatever the handler says,
// which is what FFmpeg decodes and ffprobe reports.
std::optional<FormatIdentity> VideoFormat(std::uint32_t biCompression, std::uint32_t fccHandler);

// True where the handler and the compression both name a format and the two differ, so that a
// name taken from the handler may not be what plays. Compared by format id: "XVID" over "FMP4"
// is MPEG-4 Visual either way.
bool HandlerNamesOtherFormat(std::uint32_t fccHandler, std::uint32_t biCompression);

// An audio stream's format from its format tag, as FFmpeg's WAVE reader decides it. PCM (0x0001)
// and IEEE float (0x0003) go by the bits per sample (pcm_u8, pcm_s16le, pcm_s24le, pcm_s32le,
// pcm_s64le; pcm_f32le, pcm_f64le; other depths name none). For 0xFFFE (WAVE_FORMAT_EXTENSIBLE)
// the format is the SubFormat's: `subFormatGuid` points at its 16 bytes as stored, or is null
// where the header has none (then there is no format). A KSDATAFORMAT SubFormat carries a format
// tag and is looked up as that tag; other GUIDs are matched whole. For 0xFFFE pass
// wValidBitsPerSample where it is not 0, as FFmpeg decides by it.
std::optional<FormatIdentity> AudioFormat(std::uint16_t formatTag, std::uint16_t bitsPerSample,
                                          const std::uint8_t* subFormatGuid);

// The format of a SubFormat GUID that carries no format tag: the vendors' and DirectShow's GUIDs
// that FFmpeg's WAVE reader knows (Dolby's E-AC-3, Sony's ATRAC, ...). `guid` points at 16 bytes.
std::optional<FormatIdentity> VendorSubFormat(const std::uint8_t* guid);

// The display name of a format id; none for an id no row uses. rawvideo has a name per layout,
// and this gives its generic one.
std::optional<FormatIdentity> FormatById(std::string_view id);

}  // namespace kelvara
