#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "reader/AviHeaderReader.h"

// Can this system's players decode a stream, and if not, what would bring a decoder: the
// answer of the decoder module, which is loaded at the first question.
namespace kelvara::decoders {

enum class Family { Unknown, Known, Unavailable };

struct GStreamerElement {
    std::string name;      // "avdec_msmpeg4"
    std::string longName;
    std::string plugin;    // "libav"
    unsigned rank = 0;
};

struct GStreamerAnswer {
    Family state = Family::Unknown;
    std::string reason;                           // with Unavailable
    std::string caps;                             // with Known
    std::vector<GStreamerElement> elements;       // best rank first
    // Where GStreamer knows the format and nothing installed decodes it:
    std::optional<std::string> description;      // "DivX MS-MPEG-4 Version 3 decoder"
    std::optional<std::string> installerDetail;  // for gst_install_plugins_async
    std::vector<std::string> packages;           // Debian packages that would decode it
    std::optional<std::string> packagesProblem;  // why none could be looked up
};

struct FfmpegAnswer {
    Family state = Family::Unknown;
    std::string reason;                  // with Unavailable
    std::string codec;                   // with Known: "msmpeg4v3"
    std::optional<std::string> decoder;  // none where libavcodec has no decoder for it
};

struct StreamDecoders {
    bool needed = true;     // false for uncompressed video and PCM audio
    bool playable = false;  // nothing needed, or either family has a decoder installed
    GStreamerAnswer gstreamer;
    FfmpegAnswer ffmpeg;

    // A decoder is needed and neither family has one; not where neither could be asked.
    bool MissingDecoder() const {
        return needed && !playable &&
               (gstreamer.state != Family::Unavailable || ffmpeg.state != Family::Unavailable);
    }
};

// From the headers alone, without the module: uncompressed video (BI_RGB, BI_BITFIELDS, the
// common raw YUV FourCCs) and PCM audio (plain, float, or the same in WAVE_FORMAT_EXTENSIBLE).
bool IsUncompressed(const StreamFacts& stream);

// The decoder module, loaded at the first question from whichever thread asks, once per
// process: GStreamer's registry is loaded then, never before. A module that cannot be loaded
// is each family's reason.
class DecoderLookup {
public:
    explicit DecoderLookup(std::string modulePath = DefaultModulePath());
    ~DecoderLookup();
    DecoderLookup(const DecoderLookup&) = delete;
    DecoderLookup& operator=(const DecoderLookup&) = delete;

    // The answer for a stream with a format chunk; none without one, which leaves nothing to map.
    std::optional<StreamDecoders> Ask(const StreamFacts& stream) const;

    // Rescans the plugins, after the desktop's installer added some; false where it could not.
    bool UpdateRegistry() const;

    // Hands the installer details to the desktop's codec installer, which asks the user before
    // it installs anything. Returns kInstallStarted, after which `done` is called once with the
    // result from the GUI thread's event loop (GLib's default main context), or the code of why
    // it could not start.
    int Install(const std::vector<std::string>& details, const std::string& desktopId,
                std::function<void(int result)> done) const;

    // Relative to the running program's folder, as for the web module.
    static std::string DefaultModulePath();

private:
    struct Module;
    void Load() const;

    std::string modulePath_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Module> module_;
    mutable std::string problem_;  // why there is no module
};

inline constexpr int kInstallSucceeded = 0, kInstallPartlySucceeded = 3, kInstallStarted = 200;

// The installer's result in words, for the user.
std::string InstallResultText(int result);

// The finding's wording: "stream 1 needs a decoder and none is installed; ...".
std::string NoDecoderSentence(std::size_t streamNumber, const StreamDecoders& answer);

// The answer in words, for --details: "GStreamer avdec_msmpeg4 (libav), FFmpeg msmpeg4".
std::string DecodersText(const StreamDecoders& answer);

}  // namespace kelvara::decoders
