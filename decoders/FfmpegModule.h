#pragma once

// The boundary between the decoder module and its FFmpeg part, kelvara-decoders-ffmpeg.so,
// which alone links libavformat and libavcodec: without them GStreamer still answers, and
// FFmpeg's answer names what is missing. Plain C.
#include "platform/ModuleTable.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KelvaraFfmpegAnswer {
    const char* codec;    // libavcodec's name for the codec; null where FFmpeg does not know it
    const char* decoder;  // its decoder's name, or null where none is built in
    int raw;              // 1 for raw video and plain PCM: no decoder needed
} KelvaraFfmpegAnswer;

typedef struct KelvaraFfmpegTable {
    kelvara_module_header header;
    // Maps a bitmap header's compression (video) or a format tag (audio) as FFmpeg's AVI
    // demuxer does. The names are FFmpeg's own constants.
    KelvaraFfmpegAnswer (*map)(int video, unsigned code);
} KelvaraFfmpegTable;

// The module's one export, and its layout's number.
#define KELVARA_FFMPEG_MODULE_SYMBOL "kelvara_ffmpeg_module"
#define KELVARA_FFMPEG_MODULE_ABI 2

#ifdef __cplusplus
}
#endif
