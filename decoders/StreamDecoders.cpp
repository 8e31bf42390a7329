/*
 * Answers whether a stream can be decoded by asking a decoder module that is loaded once, beside a
 * check of the headers alone for uncompressed formats. DecoderLookup maps the module under
 * std::call_once at the first Ask, UpdateRegistry or Install, and keeps either a table and an open
 * session or a problem text. Ask packs the stream's raw header records into a question, copies the
 * module's C answer into owned strings and releases it, and Settle then decides whether the stream
 * is playable. Install passes a heap-held callback across the C boundary for InstallDone to run
 * and free. The remaining functions put answers and installer results into words.
 */
#include "decoders/StreamDecoders.h"

#include <array>
#include <utility>

#include "decoders/DecoderModule.h"
#include "codecs/StreamCodecName.h"
#include "platform/PrivateModule.h"
#include "reader/FourCC.h"
#include "report/Texts.h"

namespace kelvara::decoders {

namespace {

// A FourCC as the bitmap header's compression field holds it.
constexpr std::uint32_t Code(const char (&text)[5]) { return ReadLe32(FourCC::FromText(text).bytes.data()); }

// The bitmap compression values for uncompressed RGB and for RGB with bit masks.
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;
// Compared against the compression field read little-endian, which is why Code packs each FourCC's
// text the same way.
constexpr std::array kRawVideoCodes = {Code("I420"), Code("IYUV"), Code("YV12"), Code("YUY2"), Code("YUYV"),
                                       Code("UYVY"), Code("YVYU"), Code("Y800"), Code("NV12"), Code("NV21")};
// Install returns the module's code unchanged, so the header's public constants must equal the
// module's codes for callers that compare against kInstallStarted.
static_assert(kInstallSucceeded == KELVARA_INSTALL_SUCCESS && kInstallPartlySucceeded == KELVARA_INSTALL_PARTIAL_SUCCESS &&
              kInstallStarted == KELVARA_INSTALL_STARTED_OK);
// The Debian package that installs the modules (the package test checks the name).
constexpr const char* kDecoderPackage = "kelvara-decoders";
// Matched only after an extensible format has been resolved to its SubFormat's tag.
constexpr std::uint16_t kWaveFormatPcm = 0x0001, kWaveFormatIeeeFloat = 0x0003;

// The module leaves a field null where it has nothing to say, and that becomes an empty string
// here.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Keeps null apart from an empty text for the optional fields, so that absent and empty can be
// told apart.
std::optional<std::string> MaybeText(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Any code other than the two named ones, including values this side does not know, reads as
// Unknown.
Family FamilyOf(int state) {
    switch (state) {
        case KELVARA_FAMILY_KNOWN: return Family::Known;
        case KELVARA_FAMILY_UNAVAILABLE: return Family::Unavailable;
        default: return Family::Unknown;
    }
}

// Example: GStreamer is Known with no elements and FFmpeg is Known as msmpeg4v3 with a null
// decoder; with needed true, playable is false. If either family lists a decoder, or nothing is
// needed, playable is true.
void Settle(StreamDecoders& answer) {
    const bool gstreamerHas = answer.gstreamer.state == Family::Known && !answer.gstreamer.elements.empty();
    const bool ffmpegHas = answer.ffmpeg.state == Family::Known && answer.ffmpeg.decoder.has_value();
    answer.playable = !answer.needed || gstreamerHas || ffmpegHas;
}

// Example: {"a", "b", "c"} gives "a, b or c". A single name stands alone, and an empty list gives
// an empty string.
std::string List(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

// Works from the header bytes alone, without the module, so Ask can set needed even when the
// module cannot be loaded. Any format other than Bitmap or Wave counts as compressed.
bool IsUncompressed(const StreamFacts& stream) {
    if (stream.format == StreamFacts::Format::Bitmap) {
        const std::uint32_t compression = ReadLe32<kBiCompression>(stream.bitmapHeader);
        if (compression == kBiRgb || compression == kBiBitfields) return true;
        for (const std::uint32_t raw : kRawVideoCodes) {
            if (compression == raw) return true;
        }
        return false;
    }
    if (stream.format != StreamFacts::Format::Wave) return false;
    std::uint16_t tag = ReadLe16<kWFormatTag>(stream.waveFormat);
    // Without an extension, or where SubFormatTag yields nothing, the extensible tag stays, and it
    // matches neither PCM nor float.
    if (tag == kWaveFormatExtensible && stream.waveExtension) tag = SubFormatTag(*stream.waveExtension).value_or(tag);
    return tag == kWaveFormatPcm || tag == kWaveFormatIeeeFloat;
}

// Filled only by Load, after the session has opened; every later call goes through this same table
// and session.
struct DecoderLookup::Module {
    const KelvaraDecoderTable* table = nullptr;
    KelvaraDecoderSession* session = nullptr;
};

DecoderLookup::DecoderLookup(std::string modulePath) : modulePath_(std::move(modulePath)) {}
DecoderLookup::~DecoderLookup() = default;

std::string DecoderLookup::DefaultModulePath() { return KELVARA_DECODER_MODULE; }

// Runs once through call_once. On any failure it sets problem_ and leaves module_ null, which Ask
// reports as both families' reason and Install as an internal failure.
void DecoderLookup::Load() const {
    // Never closed: GStreamer's threads and registry live until the process ends.
    const platform::MappedModule module = platform::MapPrivateModule(
        modulePath_, {KELVARA_DECODER_MODULE_SYMBOL, KELVARA_DECODER_MODULE_ABI, sizeof(KelvaraDecoderTable)});
    const std::string& path = module.path;
    if (module.absent) {
        problem_ = "the decoder module is not installed: there is no " + path + " (it comes with the package " +
                   kDecoderPackage + ")";
        return;
    }
    const KelvaraDecoderTable* table = platform::TableOf<KelvaraDecoderTable>(module);
    if (table == nullptr) {
        // Built with the programs that load it: a module of another version is refused.
        problem_ = "the decoder module could not be loaded: " + module.problem;
        // A handle means the file was mapped but its table was refused, so the message points to
        // the package of this build's version.
        if (module.handle != nullptr) problem_ += std::string(" (install ") + kDecoderPackage + " " KELVARA_VERSION ")";
        return;
    }
    KelvaraDecoderSession* session = table->open();
    if (session == nullptr) {
        problem_ = "the decoder module " + path + " could not start";
        return;
    }
    // Set last, so a null module_ always comes with a problem_ text.
    module_ = std::make_unique<Module>(Module{table, session});
}

// Example: a BI_RGB stream with the module missing gets needed false, both families Unavailable
// and playable true, so MissingDecoder stays false.
std::optional<StreamDecoders> DecoderLookup::Ask(const StreamFacts& stream) const {
    // Returns before loading, so streams without a format chunk never trigger Load.
    if (stream.format == StreamFacts::Format::None) return std::nullopt;
    StreamDecoders answer;
    answer.needed = !IsUncompressed(stream);
    // Other threads that arrive during the first Load wait for it to finish, so module_ and
    // problem_ are both written before they are read.
    std::call_once(loaded_, [this] { Load(); });
    if (module_ == nullptr) {
        answer.gstreamer.state = answer.ffmpeg.state = Family::Unavailable;
        answer.gstreamer.reason = answer.ffmpeg.reason = problem_;
        Settle(answer);
        return answer;
    }

    // The records as read, in the file's byte order; the module decodes them itself.
    std::array<std::uint8_t, kAudioFormatBytes + kWaveExtensionBytes> wave{};
    KelvaraDecoderQuestion question{};
    question.strh = stream.streamHeader.data();
    question.strhSize = stream.streamHeader.size();
    if (stream.format == StreamFacts::Format::Bitmap) {
        question.kind = KELVARA_DECODER_VIDEO;
        question.strf = stream.bitmapHeader.data();
        question.strfSize = stream.bitmapHeader.size();
    } else {
        question.kind = KELVARA_DECODER_AUDIO;
        // The format record and its optional extension are laid out back to back in one buffer, so
        // the module reads a single strf. Its size is that of the record alone, or the whole array
        // when an extension follows.
        std::copy(stream.waveFormat.begin(), stream.waveFormat.end(), wave.begin());
        question.strfSize = stream.waveFormat.size();
        if (stream.waveExtension) {
            std::copy(stream.waveExtension->begin(), stream.waveExtension->end(), wave.begin() + kAudioFormatBytes);
            question.strfSize = wave.size();
        }
        question.strf = wave.data();
    }
    KelvaraDecoderAnswer* const given = module_->table->ask(module_->session, &question);
    // A null answer is treated as a failed allocation.
    if (given == nullptr) throw std::bad_alloc();

    GStreamerAnswer& gstreamer = answer.gstreamer;
    gstreamer.state = FamilyOf(given->gstreamer);
    gstreamer.reason = Text(given->gstreamerReason);
    gstreamer.caps = Text(given->caps);
    // Kept in the module's order; DecodersText names only the front element.
    for (std::size_t i = 0; i < given->elementCount; ++i) {
        const KelvaraDecoderElement& element = given->elements[i];
        gstreamer.elements.push_back({Text(element.name), Text(element.longName), Text(element.plugin), element.rank});
    }
    gstreamer.description = MaybeText(given->description);
    gstreamer.installerDetail = MaybeText(given->installerDetail);
    for (std::size_t i = 0; i < given->packageCount; ++i) gstreamer.packages.push_back(Text(given->packages[i]));
    gstreamer.packagesProblem = MaybeText(given->packagesProblem);
    answer.ffmpeg.state = FamilyOf(given->ffmpeg);
    answer.ffmpeg.reason = Text(given->ffmpegReason);
    answer.ffmpeg.codec = Text(given->codec);
    answer.ffmpeg.decoder = MaybeText(given->decoder);
    // The module's raw flag can only clear needed, covering formats the header check does not
    // list; it never sets it.
    if (given->raw) answer.needed = false;
    // Released only after every field has been copied into owned strings; given is not used
    // afterwards.
    module_->table->release(given);
    Settle(answer);
    return answer;
}

bool DecoderLookup::UpdateRegistry() const {
    std::call_once(loaded_, [this] { Load(); });
    // Also loads the module when it is the first call; without a module it returns false.
    return module_ != nullptr && module_->table->updateRegistry(module_->session) != 0;
}

namespace {

void InstallDone(int result, void* data) {
    // Takes back ownership of the function that Install allocated and destroys it after the one
    // call.
    const std::unique_ptr<std::function<void(int)>> done(static_cast<std::function<void(int)>*>(data));
    (*done)(result);
}

}  // namespace

int DecoderLookup::Install(const std::vector<std::string>& details, const std::string& desktopId,
                           std::function<void(int result)> done) const {
    std::call_once(loaded_, [this] { Load(); });
    if (module_ == nullptr) return KELVARA_INSTALL_INTERNAL_FAILURE;
    std::vector<const char*> list;
    for (const std::string& detail : details) list.push_back(detail.c_str());
    // Heap-held so that it outlives this call. Ownership passes to InstallDone only when the
    // module reports a start; for any other code the unique_ptr frees it here.
    auto callback = std::make_unique<std::function<void(int)>>(std::move(done));
    const int started = module_->table->install(module_->session, list.data(), list.size(),
                                                desktopId.empty() ? nullptr : desktopId.c_str(), InstallDone,
                                                callback.get());
    if (started == KELVARA_INSTALL_STARTED_OK) callback.release();  // InstallDone frees it
    return started;
}

std::string InstallResultText(int result) {
    switch (result) {
        case KELVARA_INSTALL_SUCCESS: return KELVARA_TEXT("Decoders", "The decoders were installed.");
        case KELVARA_INSTALL_NOT_FOUND: return KELVARA_TEXT("Decoders", "No package that provides the missing decoders was found.");
        case KELVARA_INSTALL_ERROR: return KELVARA_TEXT("Decoders", "The installation failed.");
        case KELVARA_INSTALL_PARTIAL_SUCCESS: return KELVARA_TEXT("Decoders", "Some of the missing decoders were installed, not all.");
        case KELVARA_INSTALL_USER_ABORT: return KELVARA_TEXT("Decoders", "The installation was cancelled.");
        case KELVARA_INSTALL_CRASHED: return KELVARA_TEXT("Decoders", "The codec installer stopped unexpectedly.");
        case KELVARA_INSTALL_INVALID: return KELVARA_TEXT("Decoders", "The codec installer gave an answer that could not be understood.");
        case KELVARA_INSTALL_STARTED_OK: return KELVARA_TEXT("Decoders", "The codec installer is running.");
        case KELVARA_INSTALL_INTERNAL_FAILURE: return KELVARA_TEXT("Decoders", "The codec installer could not be started.");
        case KELVARA_INSTALL_HELPER_MISSING: return KELVARA_TEXT("Decoders", "This system has no codec installer.");
        case KELVARA_INSTALL_IN_PROGRESS: return KELVARA_TEXT("Decoders", "Another installation is still running; try again when it has finished.");
        // Codes outside the known set get an untranslated sentence that includes the number.
        default: return "The codec installer gave an unknown result (" + std::to_string(result) + ").";
    }
}

// Only the first reason that applies is added: the packages, then why none could be named, then
// the note that both families are Unknown. Otherwise the bare sentence stands.
std::string NoDecoderSentence(std::size_t streamNumber, const StreamDecoders& answer) {
    std::string text = "stream " + std::to_string(streamNumber) + " needs a decoder and none is installed";
    const GStreamerAnswer& gstreamer = answer.gstreamer;
    if (!gstreamer.packages.empty()) {
        text += "; install " + List(gstreamer.packages);
    } else if (gstreamer.packagesProblem) {
        text += "; no package could be named: " + *gstreamer.packagesProblem;
    } else if (gstreamer.state == Family::Unknown && answer.ffmpeg.state == Family::Unknown) {
        text += "; neither GStreamer nor FFmpeg knows the format";
    }
    return text;
}

std::string DecodersText(const StreamDecoders& answer) {
    const GStreamerAnswer& gstreamer = answer.gstreamer;
    const FfmpegAnswer& ffmpeg = answer.ffmpeg;
    // Checked first, so an uncompressed stream gets this text whatever the families answered.
    if (!answer.needed) return "none needed (uncompressed)";
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (!gstreamer.elements.empty()) {
        text = "GStreamer " + gstreamer.elements.front().name + " (" + gstreamer.elements.front().plugin + ")";
    }
    if (ffmpeg.state == Family::Known && ffmpeg.decoder) {
        text += (text.empty() ? "" : ", ") + std::string("FFmpeg ") + *ffmpeg.decoder;
    }
    // When both are Unavailable, for example because the module is missing and both carry the same
    // problem_, the reason is given once. Otherwise each family's reason is given separately.
    if (gstreamer.state == Family::Unavailable && ffmpeg.state == Family::Unavailable) {
        return gstreamer.reason == ffmpeg.reason
                   ? "cannot tell: " + gstreamer.reason
                   : "cannot tell: GStreamer: " + gstreamer.reason + "; FFmpeg: " + ffmpeg.reason;
    }
    if (text.empty()) text = "none installed";
    // GStreamer knows the format but nothing installed decodes it. The description is used where
    // there is one, and the caps otherwise.
    if (gstreamer.state == Family::Known && gstreamer.elements.empty()) {
        std::string part = "GStreamer would need \"" + gstreamer.description.value_or(gstreamer.caps) + "\"";
        if (!gstreamer.packages.empty()) {
            part += ", in " + List(gstreamer.packages);
        } else if (gstreamer.packagesProblem) {
            part += " (" + *gstreamer.packagesProblem + ")";
        } else {
            part += ", which no Debian package lists";
        }
        add(part);
    }
    if (ffmpeg.state == Family::Known && !ffmpeg.decoder) add("FFmpeg knows it as " + ffmpeg.codec + " but has no decoder");
    if (gstreamer.state == Family::Unknown && ffmpeg.state == Family::Unknown) {
        add("neither GStreamer nor FFmpeg knows the format");
    }
    if (gstreamer.state == Family::Unavailable) add("GStreamer unavailable: " + gstreamer.reason);
    if (ffmpeg.state == Family::Unavailable) add("FFmpeg unavailable: " + ffmpeg.reason);
    return text;
}

}  // namespace kelvara::decoders
