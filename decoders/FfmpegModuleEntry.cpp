// The FFmpeg part of the decoder module: libavformat's RIFF tables and libavcodec's decoders.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "decoders/FfmpegModule.h"

namespace {

KelvaraFfmpegAnswer Map(int video, unsigned code) noexcept {
    const AVCodecTag* const tables[] = {video != 0 ? avformat_get_riff_video_tags() : avformat_get_riff_audio_tags(),
                                        nullptr};
    const AVCodecID id = av_codec_get_id(tables, code);
    if (id == AV_CODEC_ID_NONE) return {nullptr, nullptr, 0};
    const AVCodec* decoder = avcodec_find_decoder(id);
    // A-law and mu-law are PCM to FFmpeg, but GStreamer decodes them.
    const bool raw = id == AV_CODEC_ID_RAWVIDEO || (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT &&
                                                    id != AV_CODEC_ID_PCM_ALAW && id != AV_CODEC_ID_PCM_MULAW);
    return {avcodec_get_name(id), decoder != nullptr ? decoder->name : nullptr, raw ? 1 : 0};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const KelvaraFfmpegTable kelvara_ffmpeg_module = {
    {KELVARA_FFMPEG_MODULE_ABI, sizeof(KelvaraFfmpegTable), KELVARA_VERSION},
    &Map,
};
