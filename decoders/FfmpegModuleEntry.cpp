// The FFmpeg part of the decoder module: libavformat's tag tables and libavcodec's decoders.
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "decoders/FfmpegModule.h"
#include "platform/AsciiCase.h"

namespace {

KelvaraFfmpegAnswer AnswerFor(AVCodecID id) noexcept {
    if (id == AV_CODEC_ID_NONE) return {nullptr, nullptr, 0};
    const AVCodec* decoder = avcodec_find_decoder(id);
    // A-law and mu-law are PCM to FFmpeg, but GStreamer decodes them.
    const bool raw = id == AV_CODEC_ID_RAWVIDEO || (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT &&
                                                    id != AV_CODEC_ID_PCM_ALAW && id != AV_CODEC_ID_PCM_MULAW);
    return {avcodec_get_name(id), decoder != nullptr ? decoder->name : nullptr, raw ? 1 : 0};
}

// The AVI reader's last resort after both tables, not public: its one unofficial tag, any case.
bool IsUnofficialHevc(std::uint32_t code) {
    constexpr char kHevc[] = "hevc";
    for (int i = 0; i < 4; ++i) {
        if (kelvara::platform::AsciiToLower(static_cast<std::uint8_t>(code >> 8 * i)) != kHevc[i]) return false;
    }
    return true;
}

// av_codec_get_id tries each table whole, the exact code and then the code upper-cased, before
// the next: the AVI reader's order over the RIFF and then the MOV tags.
KelvaraFfmpegAnswer Video(std::uint32_t compression) noexcept {
    // DivX's subtitles, stored as a video stream, which the reader takes before any table.
    if (compression == MKTAG('D', 'X', 'S', 'B') || compression == MKTAG('D', 'X', 'S', 'A')) {
        return AnswerFor(AV_CODEC_ID_XSUB);
    }
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), avformat_get_mov_video_tags(), nullptr};
    AVCodecID id = av_codec_get_id(tables, compression);
    if (id == AV_CODEC_ID_NONE && IsUnofficialHevc(compression)) id = AV_CODEC_ID_HEVC;
    return AnswerFor(id);
}

// The WAVE reader's PCM rule: whole bytes of depth; one byte is unsigned, the others signed.
AVCodecID PcmByDepth(unsigned bits) {
    if (bits == 0 || bits > 64) return AV_CODEC_ID_NONE;
    switch ((bits + 7) / 8) {
        case 1: return AV_CODEC_ID_PCM_U8;
        case 2: return AV_CODEC_ID_PCM_S16LE;
        case 3: return AV_CODEC_ID_PCM_S24LE;
        case 4: return AV_CODEC_ID_PCM_S32LE;
        case 8: return AV_CODEC_ID_PCM_S64LE;
        default: return AV_CODEC_ID_NONE;
    }
}

AVCodecID FloatByDepth(unsigned bits) {
    if (bits == 32) return AV_CODEC_ID_PCM_F32LE;
    if (bits == 64) return AV_CODEC_ID_PCM_F64LE;
    return AV_CODEC_ID_NONE;
}

// The tables list PCM and float once, as 16 and 32 bits; the reader then decides by the depth.
KelvaraFfmpegAnswer Audio(std::uint16_t formatTag, std::uint16_t bitsPerSample) noexcept {
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    AVCodecID id = av_codec_get_id(tables, formatTag);
    if (id == AV_CODEC_ID_PCM_S16LE) {
        id = PcmByDepth(bitsPerSample);
    } else if (id == AV_CODEC_ID_PCM_F32LE) {
        id = FloatByDepth(bitsPerSample);
    } else if (id == AV_CODEC_ID_ADPCM_IMA_WAV && bitsPerSample == 8) {
        id = AV_CODEC_ID_ADPCM_ZORK;
    }
    return AnswerFor(id);
}

KelvaraFfmpegAnswer Named(const char* codec) noexcept {
    const AVCodecDescriptor* descriptor = codec != nullptr ? avcodec_descriptor_get_by_name(codec) : nullptr;
    return AnswerFor(descriptor != nullptr ? descriptor->id : AV_CODEC_ID_NONE);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const KelvaraFfmpegTable kelvara_ffmpeg_module = {
    {KELVARA_FFMPEG_MODULE_ABI, sizeof(KelvaraFfmpegTable), KELVARA_VERSION},
    &Video,
    &Audio,
    &Named,
};
