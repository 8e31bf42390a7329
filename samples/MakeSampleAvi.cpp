// Writes a header-only AVI file of our own making, so that the demo and the measurements
// need nobody else's media.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "samples/AviBuilder.h"

namespace {

int Usage() {
    std::fputs("usage: make-sample-avi [--streams N] [--payload BYTES] [--avix SEGMENTS] OUTPUT\n", stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kelvara::samples;
    long streams = 0;
    unsigned long long payload = 0;
    long avix = 0;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--streams" && i + 1 < argc) {
            streams = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--payload" && i + 1 < argc) {
            payload = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--avix" && i + 1 < argc) {
            avix = std::strtol(argv[++i], nullptr, 10);
        } else if (output.empty() && !arg.empty() && arg[0] != '-') {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || streams < 0 || streams > 100000 || avix < 0 || avix > 4096) {
        return Usage();
    }

    FileLayout layout;
    layout.moviPayload = static_cast<std::size_t>(payload);
    if (streams == 0) {
        // A 3-minute NTSC clip with stereo MP3 sound, as a camera-to-PC muxer would write it.
        layout.width = 640;
        layout.height = 480;
        StreamLayout video = VideoStream("XVID", 30000, 1001, 5395);
        video.bitmapWidth = 640;
        video.bitmapHeight = 480;
        video.name = "Video";
        video.videoProperties = VideoProperties{};
        video.videoProperties->frameWidth = 640;
        video.videoProperties->frameHeight = 480;
        video.videoProperties->verticalRefreshRate = 30;
        StreamLayout audio = AudioStream(0x0055, 2, 44100);
        audio.formatSize = 30;  // MPEGLAYER3WAVEFORMAT
        // Variable bit rate, as MP3 is written in AVI: whole frames of 1152 samples.
        audio.sampleSize = 0;
        audio.blockAlign = 1152;
        audio.avgBytesPerSec = 16000;
        audio.name = "Audio";
        layout.streams = {video, audio};
        layout.totalFrames = 5395;
        layout.microSecPerFrame = 33367;  // 1001/30000 s
        layout.info = {{"ISFT", "make-sample-avi"}, {"INAM", "Sample"}, {"ICRD", "2026-01-01"}};
    } else {
        for (long i = 0; i < streams; ++i) {
            layout.streams.push_back(i % 2 == 0 ? VideoStream("DIV3", 25, 1, 90000)
                                              : AudioStream(0x0001, 2, 48000));
        }
    }
    if (avix > 0) {
        // OpenDML: a super index per stream, the whole file's frame count, AVIX segments.
        for (StreamLayout& stream : layout.streams) stream.superIndexEntries = static_cast<std::uint32_t>(avix + 1);
        layout.odmlTotalFrames = layout.totalFrames;
        layout.avixPayloads.assign(static_cast<std::size_t>(avix), 64);
    }
    try {
        WriteFile(output, BuildAvi(layout));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sample-avi: %s\n", error.what());
        return 1;
    }
    return 0;
}
