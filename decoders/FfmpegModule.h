#pragma once

// The boundary between the decoder module and its FFmpeg part, kelvara-decoders-ffmpeg.so,
// which alone links libavformat and libavcodec: without them GStreamer still answers, and
// FFmpeg's answer names what is missing. Plain C.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct KelvaraFfmpegAnswer {
    const char* codec;    // libavcodec's name for the codec; null where FFmpeg does not know it
    const char* decoder;  // its decoder's name, or null where none is built in
    int raw;              // 1 for raw video and plain PCM: no decoder needed
} KelvaraFfmpegAnswer;

// Maps a bitmap header's compression (video) or a format tag (audio) as FFmpeg's AVI demuxer
// does. The names are FFmpeg's own constants.
typedef KelvaraFfmpegAnswer (*KelvaraFfmpegMapFunction)(int video, unsigned code);
#define KELVARA_FFMPEG_MAP_SYMBOL "kelvara_ffmpeg_map_v1"

#ifdef __cplusplus
}
#endif
