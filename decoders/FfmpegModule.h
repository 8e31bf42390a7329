#pragma once

// The boundary between the decoder module and its FFmpeg part, kelvara-decoders-ffmpeg.so,
// which alone links libavformat and libavcodec: without them GStreamer still answers, and
// FFmpeg's answer names what is missing. Plain C.
#include <stdint.h>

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
    // A bitmap header's compression, as FFmpeg's AVI reader maps it: its RIFF tags, then its
    // MOV tags.
    KelvaraFfmpegAnswer (*video)(uint32_t compression);
    // A format tag, as FFmpeg's WAVE reader maps it: PCM and float by the bits per sample.
    KelvaraFfmpegAnswer (*audio)(uint16_t formatTag, uint16_t bitsPerSample);
    // A codec by libavcodec's name, for the formats FFmpeg reaches by a SubFormat GUID that
    // carries no format tag, whose table libavformat keeps to itself.
    KelvaraFfmpegAnswer (*named)(const char* codec);
} KelvaraFfmpegTable;

// The module's one export, and its layout's number.
#define KELVARA_FFMPEG_MODULE_SYMBOL "kelvara_ffmpeg_module"
#define KELVARA_FFMPEG_MODULE_ABI 3

#ifdef __cplusplus
}
#endif
