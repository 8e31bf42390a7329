// The FFmpeg part of the decoder module: libavformat's RIFF tables and libavcodec's decoders.
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "decoders/FfmpegModule.h"

extern "C" __attribute__((visibility("default"))) KelvaraFfmpegAnswer kelvara_ffmpeg_map_v1(int video, unsigned code) {
    static_assert(std::is_same_v<decltype(&kelvara_ffmpeg_map_v1), KelvaraFfmpegMapFunction>);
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
