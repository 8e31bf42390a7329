// Writes a header-only AVI file of our own making, so that the demo and the measurements
// need nobody else's media.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "samples/AviBuilder.h"

namespace {

int Usage() {
    std::fputs("usage: make-sample-avi [--streams N] [--payload BYTES] OUTPUT\n", stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kelvara::samples;
    long streams = 0;
    unsigned long long payload = 0;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--streams" && i + 1 < argc) {
            streams = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--payload" && i + 1 < argc) {
            payload = std::strtoull(argv[++i], nullptr, 10);
        } else if (output.empty() && !arg.empty() && arg[0] != '-') {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || streams < 0 || streams > 100000) {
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
        StreamLayout audio = AudioStream(0x0055, 2, 44100);
        audio.formatSize = 30;  // MPEGLAYER3WAVEFORMAT
        layout.streams = {video, audio};
    } else {
        for (long i = 0; i < streams; ++i) {
            layout.streams.push_back(i % 2 == 0 ? VideoStream("DIV3", 25, 1, 90000)
                                              : AudioStream(0x0001, 2, 48000));
        }
    }
    try {
        WriteFile(output, BuildAvi(layout));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sample-avi: %s\n", error.what());
        return 1;
    }
    return 0;
}
