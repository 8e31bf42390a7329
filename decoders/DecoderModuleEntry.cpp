// The decoder module: which installed GStreamer elements and libavcodec decoders would play a
// stream, and which Debian packages bring a missing one. Only its table is exported; the C++
// inside stays here, behind plain C. FFmpeg comes from a module of its own beside it.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/riff/riff-media.h>
#include <gst/riff/riff-read.h>

#include <dlfcn.h>

#include <apt-pkg/configuration.h>
#include <apt-pkg/error.h>
#include <apt-pkg/fileutl.h>
#include <apt-pkg/indexfile.h>
#include <apt-pkg/init.h>
#include <apt-pkg/metaindex.h>
#include <apt-pkg/pkgsystem.h>
#include <apt-pkg/sourcelist.h>
#include <apt-pkg/tagfile.h>

#include "decoders/DecoderModule.h"
#include "decoders/FfmpegModule.h"
#include "platform/PrivateModule.h"
#include "codecs/FormatIdentity.h"
#include "codecs/StreamCodecName.h"
#include "reader/AviRecords.h"

namespace {

using kelvara::ReadLe16;
using kelvara::ReadLe32;

// The records' sizes, as the program's reader has them.
using kelvara::kStreamHeaderBytes;
using kelvara::kSubFormatBytes;
using kelvara::kVideoFormatBytes;
using kelvara::kWaveExtensionChunkBytes;  // WAVEFORMATEXTENSIBLE, which ends with its SubFormat
using kelvara::kWaveFormatExBytes;
using kelvara::kWaveFormatExtensible;

struct Stream {
    bool video = false;
    gst_riff_strh strh{};
    gst_riff_strf_vids vids{};
    gst_riff_strf_auds auds{};
    std::vector<unsigned char> audioExtra;  // what follows WAVEFORMATEX's cbSize
    std::uint32_t code = 0;                 // biCompression, or the format tag
    // Audio as FFmpeg's WAVE reader takes it: the depth it decides PCM by (an extensible
    // header's valid bits where given), whether `code` is a tag to look up (for 0xFFFE only
    // the SubFormat's), and the format of a SubFormat GUID that carries no tag.
    std::uint16_t bits = 0;
    bool tagged = true;
    std::string guidFormat;
};

bool Parse(const KelvaraDecoderQuestion& question, Stream& stream) {
    if (question.strh == nullptr || question.strhSize < kStreamHeaderBytes || question.strf == nullptr) return false;
    const unsigned char* h = question.strh;
    stream.strh = gst_riff_strh{ReadLe32(h),      ReadLe32(h + 4),  ReadLe32(h + 8),  ReadLe32(h + 12),
                                ReadLe32(h + 16), ReadLe32(h + 20), ReadLe32(h + 24), ReadLe32(h + 28),
                                ReadLe32(h + 32), ReadLe32(h + 36), ReadLe32(h + 40), ReadLe32(h + 44)};
    const unsigned char* f = question.strf;
    if (question.kind == KELVARA_DECODER_VIDEO) {
        if (question.strfSize < kVideoFormatBytes) return false;
        stream.video = true;
        stream.vids = gst_riff_strf_vids{ReadLe32(f),      ReadLe32(f + 4),  ReadLe32(f + 8),
                                         ReadLe16(f + 12), ReadLe16(f + 14), ReadLe32(f + 16),
                                         ReadLe32(f + 20), ReadLe32(f + 24), ReadLe32(f + 28),
                                         ReadLe32(f + 32), ReadLe32(f + 36)};
        stream.code = stream.vids.compression;
        return true;
    }
    if (question.kind != KELVARA_DECODER_AUDIO || question.strfSize < kWaveFormatExBytes) return false;
    stream.auds = gst_riff_strf_auds{ReadLe16(f),     ReadLe16(f + 2),  ReadLe32(f + 4),
                                     ReadLe32(f + 8), ReadLe16(f + 12), ReadLe16(f + 14)};
    stream.code = stream.auds.format;
    stream.bits = stream.auds.bits_per_sample;
    if (stream.auds.format != kWaveFormatExtensible) return true;
    stream.tagged = false;
    if (question.strfSize < kWaveExtensionChunkBytes) return true;  // no SubFormat: no format
    stream.audioExtra.assign(f + kWaveFormatExBytes, f + kWaveExtensionChunkBytes);
    if (const std::uint16_t validBits = ReadLe16(f + kWaveFormatExBytes); validBits != 0) stream.bits = validBits;
    const unsigned char* guid = f + kWaveExtensionChunkBytes - kSubFormatBytes;
    if (const auto tag = kelvara::SubFormatGuidTag(guid)) {
        stream.code = *tag;
        stream.tagged = true;
    } else if (const auto format = kelvara::AudioFormat(stream.auds.format, stream.bits, guid)) {
        // libavformat keeps its GUID table to itself; ours holds the same GUIDs under FFmpeg's names.
        stream.guidFormat = format->id;
    }
    return true;
}

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* pointer) const {
        if (pointer != nullptr) Free(pointer);
    }
};
void FreeCaps(GstCaps* caps) { gst_caps_unref(caps); }
void FreeText(gchar* text) { g_free(text); }
void FreeFeatures(GList* list) { gst_plugin_feature_list_free(list); }
using Caps = std::unique_ptr<GstCaps, Freer<GstCaps, FreeCaps>>;
using Text = std::unique_ptr<gchar, Freer<gchar, FreeText>>;
using Features = std::unique_ptr<GList, Freer<GList, FreeFeatures>>;

// A package and the caps its list says it decodes.
struct PackageDecoders {
    std::string name;
    std::vector<Caps> caps;
};

// What an answer points into.
struct AnswerStore {
    std::deque<std::string> texts;
    std::vector<KelvaraDecoderElement> elements;
    std::vector<const char*> packages;
};

// The answer and its store, freed together. Standard layout, so that the C struct handed out
// is also the address of the whole.
struct Answer {
    KelvaraDecoderAnswer c{};
    AnswerStore* store = new AnswerStore;

    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer() { delete store; }

    const char* Keep(std::string text) { return store->texts.emplace_back(std::move(text)).c_str(); }
};
static_assert(std::is_standard_layout_v<Answer>);

// An installed decoder element, as the answers give it.
struct Element {
    std::string name, longName, plugin;
    unsigned rank = 0;
};

}  // namespace

struct KelvaraDecoderSession {
    std::string gstreamerProblem;  // empty where GStreamer started
    const KelvaraFfmpegTable* ffmpeg = nullptr;
    std::string ffmpegProblem;     // why there is no FFmpeg part
    // The registry's decoders, and which of them accept each caps seen: a batch of files
    // mostly repeats a few formats, and filtering the registry is most of an answer's cost.
    std::mutex decodersLock;
    Features decoders;
    std::unordered_map<std::string, Features> decodersByMedia;  // those that take the media type at all
    std::unordered_map<std::string, std::vector<Element>> decodersByCaps;
    std::once_flag packagesRead;
    std::vector<PackageDecoders> packages;
    std::string packagesProblem;

    void ReadPackages();
    std::vector<Element> DecodersFor(const GstCaps* caps, const std::string& capsText);
    bool UpdateRegistry();
    void AskGStreamer(const Stream& stream, Answer& answer);
    void LoadFfmpeg();
    void AskFfmpeg(const Stream& stream, Answer& answer) const;
};

// Debian's package lists name the caps a package decodes in "Gstreamer-Decoders", separated by
// ';'. Read once, through libapt-pkg, from the lists `apt-get update` left.
void KelvaraDecoderSession::ReadPackages() {
    std::size_t lists = 0;
    if (!pkgInitConfig(*_config) || !pkgInitSystem(*_config, _system)) {
        packagesProblem = "APT's configuration could not be read";
        _error->Discard();
        return;
    }
    pkgSourceList sources;
    if (!sources.ReadMainList()) {
        packagesProblem = "APT's sources could not be read";
        _error->Discard();
        return;
    }
    for (metaIndex* const meta : sources) {
        for (const IndexTarget& target : meta->GetIndexTargets()) {
            if (target.Option(IndexTarget::CREATED_BY) != "Packages") continue;
            const std::string file = target.Option(IndexTarget::EXISTING_FILENAME);
            if (file.empty()) continue;
            FileFd fd(file, FileFd::ReadOnly, FileFd::Extension);
            if (!fd.IsOpen()) continue;
            ++lists;
            pkgTagFile tags(&fd);
            pkgTagSection section;
            while (tags.Step(section)) {
                std::string field = section.FindS("Gstreamer-Decoders");
                if (field.empty()) continue;
                PackageDecoders package{section.FindS("Package"), {}};
                std::replace(field.begin(), field.end(), '\n', ' ');  // a folded field
                for (std::size_t start = 0; start <= field.size();) {
                    std::size_t end = field.find(';', start);
                    if (end == std::string::npos) end = field.size();
                    const std::string one = field.substr(start, end - start);
                    if (one.find_first_not_of(' ') != std::string::npos) {
                        if (GstCaps* caps = gst_caps_from_string(one.c_str())) package.caps.emplace_back(caps);
                    }
                    start = end + 1;
                }
                const auto same = std::find_if(packages.begin(), packages.end(),
                                               [&](const PackageDecoders& p) { return p.name == package.name; });
                if (same == packages.end()) {
                    packages.push_back(std::move(package));
                } else {
                    // Another suite's version of it: what either says it decodes.
                    for (Caps& caps : package.caps) same->caps.push_back(std::move(caps));
                }
            }
        }
    }
    _error->Discard();
    if (lists == 0) packagesProblem = "the APT cache has no package lists (apt-get update has not run)";
}

std::vector<Element> KelvaraDecoderSession::DecodersFor(const GstCaps* caps, const std::string& capsText) {
    const std::lock_guard lock(decodersLock);
    if (const auto known = decodersByCaps.find(capsText); known != decodersByCaps.end()) return known->second;
    // What a player's decodebin would try: decoders of marginal rank or better.
    if (decoders == nullptr) {
        decoders.reset(gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL));
    }
    // Caps of several structures (none come from RIFF today) are matched against every decoder.
    const std::string media = gst_caps_get_size(caps) == 1 ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "";
    auto candidates = decodersByMedia.find(media);
    if (candidates == decodersByMedia.end()) {
        const Caps mediaOnly(media.empty() ? gst_caps_new_any() : gst_caps_new_empty_simple(media.c_str()));
        candidates = decodersByMedia
                         .emplace(media, Features(gst_element_factory_list_filter(decoders.get(), mediaOnly.get(),
                                                                                  GST_PAD_SINK, FALSE)))
                         .first;
    }
    Features fit(gst_element_factory_list_filter(candidates->second.get(), caps, GST_PAD_SINK, FALSE));
    fit.reset(g_list_sort(fit.release(), gst_plugin_feature_rank_compare_func));
    std::vector<Element> found;
    for (GList* item = fit.get(); item != nullptr; item = item->next) {
        GstPluginFeature* feature = GST_PLUGIN_FEATURE(item->data);
        const char* longName = gst_element_factory_get_metadata(GST_ELEMENT_FACTORY(feature), GST_ELEMENT_METADATA_LONGNAME);
        const char* plugin = gst_plugin_feature_get_plugin_name(feature);
        found.push_back({gst_plugin_feature_get_name(feature), longName != nullptr ? longName : "",
                         plugin != nullptr ? plugin : "", gst_plugin_feature_get_rank(feature)});
    }
    decodersByCaps.emplace(capsText, found);
    return found;
}

// The desktop's installer added plugins: what was remembered of the registry is stale.
bool KelvaraDecoderSession::UpdateRegistry() {
    const bool updated = gst_update_registry();
    const std::lock_guard lock(decodersLock);
    decodersByCaps.clear();
    decodersByMedia.clear();
    decoders.reset();
    return updated;
}

namespace {

// GStreamer refuses plain PCM of a width it has no sample format for (64 bits), but its
// extensible PCM lacks that check and gives caps without a format, with a critical warning.
// Such a stream is as unknown to it as the plain one.
bool HasNoGStreamerSampleFormat(const Stream& stream) {
    const gst_riff_strf_auds& audio = stream.auds;
    if (stream.video || audio.format != kWaveFormatExtensible || !stream.tagged || stream.code != 0x0001) return false;
    if (audio.blockalign == 0 || audio.channels == 0 || audio.rate == 0) return false;  // no caps made then
    const int width = audio.blockalign * 8 / audio.channels;
    return gst_audio_format_build_integer(width != 8, G_LITTLE_ENDIAN, width, width) == GST_AUDIO_FORMAT_UNKNOWN;
}

}  // namespace

void KelvaraDecoderSession::AskGStreamer(const Stream& stream, Answer& answer) {
    if (!gstreamerProblem.empty()) {
        answer.c.gstreamer = KELVARA_FAMILY_UNAVAILABLE;
        answer.c.gstreamerReason = gstreamerProblem.c_str();
        return;
    }
    if (HasNoGStreamerSampleFormat(stream)) return;
    gst_riff_strh strh = stream.strh;
    Caps caps;
    if (stream.video) {
        gst_riff_strf_vids vids = stream.vids;
        caps.reset(gst_riff_create_video_caps(stream.code, &strh, &vids, nullptr, nullptr, nullptr));
    } else {
        gst_riff_strf_auds auds = stream.auds;
        GstBuffer* extra = nullptr;
        if (!stream.audioExtra.empty()) {
            extra = gst_buffer_new_memdup(stream.audioExtra.data(), stream.audioExtra.size());
        }
        gint reorder[18];
        caps.reset(gst_riff_create_audio_caps(static_cast<guint16>(stream.auds.format), &strh, &auds, extra, nullptr,
                                              nullptr, reorder));
        if (extra != nullptr) gst_buffer_unref(extra);
    }
    if (caps == nullptr || gst_caps_is_empty(caps.get())) return;  // unknown to GStreamer
    answer.c.gstreamer = KELVARA_FAMILY_KNOWN;
    const Text capsText(gst_caps_to_string(caps.get()));
    answer.c.caps = answer.Keep(capsText.get());
    const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
    const std::string_view media = gst_structure_get_name(structure);
    if (media == "video/x-raw" || media == "audio/x-raw") answer.c.raw = 1;

    for (const Element& element : DecodersFor(caps.get(), answer.c.caps)) {
        answer.store->elements.push_back({answer.Keep(element.name), answer.Keep(element.longName),
                                          answer.Keep(element.plugin), element.rank});
    }
    answer.c.elements = answer.store->elements.data();
    answer.c.elementCount = answer.store->elements.size();
    if (!answer.store->elements.empty() || answer.c.raw) return;

    const Text description(gst_pb_utils_get_decoder_description(caps.get()));
    if (description != nullptr) answer.c.description = answer.Keep(description.get());
    // The installer wants fixed caps; the headers leave few fields open, if any.
    Caps fixed(gst_caps_fixate(gst_caps_copy(caps.get())));
    const Text detail(gst_missing_decoder_installer_detail_new(fixed.get()));
    if (detail != nullptr) answer.c.installerDetail = answer.Keep(detail.get());

    std::call_once(packagesRead, [this] { ReadPackages(); });
    if (!packagesProblem.empty()) {
        answer.c.packagesProblem = packagesProblem.c_str();
        return;
    }
    for (const PackageDecoders& package : packages) {
        const bool decodes = std::any_of(package.caps.begin(), package.caps.end(),
                                         [&](const Caps& theirs) { return gst_caps_can_intersect(theirs.get(), caps.get()); });
        if (decodes) answer.store->packages.push_back(package.name.c_str());
    }
    answer.c.packages = answer.store->packages.data();
    answer.c.packageCount = answer.store->packages.size();
}

// The FFmpeg part lies beside this module.
void KelvaraDecoderSession::LoadFfmpeg() {
    static const char anchor = 0;  // any address in this module
    Dl_info self{};
    if (::dladdr(&anchor, &self) == 0 || self.dli_fname == nullptr) {
        ffmpegProblem = "the decoder module's own place is unknown";
        return;
    }
    std::string path = self.dli_fname;
    path.erase(path.rfind('/') + 1);
    path += "kelvara-decoders-ffmpeg.so";
    // Never closed, as this module is not; taken only where it was built with this module.
    const kelvara::platform::MappedModule module = kelvara::platform::MapPrivateModule(
        path, {KELVARA_FFMPEG_MODULE_SYMBOL, KELVARA_FFMPEG_MODULE_ABI, sizeof(KelvaraFfmpegTable)});
    ffmpeg = kelvara::platform::TableOf<KelvaraFfmpegTable>(module);
    if (ffmpeg == nullptr) ffmpegProblem = "FFmpeg could not be loaded: " + module.problem;
}

void KelvaraDecoderSession::AskFfmpeg(const Stream& stream, Answer& answer) const {
    if (ffmpeg == nullptr) {
        answer.c.ffmpeg = KELVARA_FAMILY_UNAVAILABLE;
        answer.c.ffmpegReason = ffmpegProblem.c_str();
        return;
    }
    // As FFmpeg's AVI demuxer maps them: the bitmap header's compression, the format tag.
    KelvaraFfmpegAnswer mapped{};
    if (stream.video) {
        mapped = ffmpeg->video(stream.code);
    } else if (stream.tagged) {
        mapped = ffmpeg->audio(static_cast<std::uint16_t>(stream.code), stream.bits);
    } else if (!stream.guidFormat.empty()) {
        mapped = ffmpeg->named(stream.guidFormat.c_str());
    }
    if (mapped.codec == nullptr) return;
    answer.c.ffmpeg = KELVARA_FAMILY_KNOWN;
    answer.c.codec = mapped.codec;
    answer.c.decoder = mapped.decoder;
    if (answer.c.gstreamer != KELVARA_FAMILY_KNOWN) answer.c.raw = mapped.raw;
}

namespace {

// One session per process, however many loaders ask: gst_init runs once.
KelvaraDecoderSession* StartSession() {
    auto session = std::make_unique<KelvaraDecoderSession>();
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) {
        gst_pb_utils_init();
        gst_riff_init();
        // The installer detail names the program asking.
        if (g_get_prgname() == nullptr) g_set_prgname(program_invocation_short_name);
    } else {
        session->gstreamerProblem = std::string("GStreamer could not start: ") +
                                    (error != nullptr && error->message != nullptr ? error->message : "unknown error");
        if (error != nullptr) g_error_free(error);
    }
    // Not while GStreamer starts: loading libavformat's hundred and fifty libraries beside a
    // rebuild of the registry crashed, one run in two.
    session->LoadFfmpeg();
    return session.release();
}

KelvaraDecoderSession* Open() {
    static std::once_flag started;
    static KelvaraDecoderSession* session = nullptr;
    try {
        std::call_once(started, [] { session = StartSession(); });
    } catch (...) {
        return nullptr;
    }
    return session;
}

KelvaraDecoderAnswer* Ask(KelvaraDecoderSession* session, const KelvaraDecoderQuestion* question) {
    try {
        auto answer = std::make_unique<Answer>();
        Stream stream;
        if (session != nullptr && question != nullptr && Parse(*question, stream)) {
            session->AskGStreamer(stream, *answer);
            session->AskFfmpeg(stream, *answer);
        }
        return &answer.release()->c;
    } catch (...) {
        return nullptr;
    }
}

void Release(KelvaraDecoderAnswer* answer) {
    // The C struct is the first member of a standard-layout Answer: the same address.
    delete reinterpret_cast<Answer*>(answer);
}

int UpdateRegistry(KelvaraDecoderSession* session) {
    if (session == nullptr || !session->gstreamerProblem.empty()) return 0;
    try {
        return session->UpdateRegistry() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

constexpr bool Same(int ours, GstInstallPluginsReturn theirs) { return ours == static_cast<int>(theirs); }
static_assert(Same(KELVARA_INSTALL_SUCCESS, GST_INSTALL_PLUGINS_SUCCESS) &&
              Same(KELVARA_INSTALL_NOT_FOUND, GST_INSTALL_PLUGINS_NOT_FOUND) &&
              Same(KELVARA_INSTALL_ERROR, GST_INSTALL_PLUGINS_ERROR) &&
              Same(KELVARA_INSTALL_PARTIAL_SUCCESS, GST_INSTALL_PLUGINS_PARTIAL_SUCCESS) &&
              Same(KELVARA_INSTALL_USER_ABORT, GST_INSTALL_PLUGINS_USER_ABORT) &&
              Same(KELVARA_INSTALL_CRASHED, GST_INSTALL_PLUGINS_CRASHED) &&
              Same(KELVARA_INSTALL_INVALID, GST_INSTALL_PLUGINS_INVALID) &&
              Same(KELVARA_INSTALL_STARTED_OK, GST_INSTALL_PLUGINS_STARTED_OK) &&
              Same(KELVARA_INSTALL_INTERNAL_FAILURE, GST_INSTALL_PLUGINS_INTERNAL_FAILURE) &&
              Same(KELVARA_INSTALL_HELPER_MISSING, GST_INSTALL_PLUGINS_HELPER_MISSING) &&
              Same(KELVARA_INSTALL_IN_PROGRESS, GST_INSTALL_PLUGINS_INSTALL_IN_PROGRESS));

struct Installation {
    KelvaraInstallDone done;
    void* data;
};

void Installed(GstInstallPluginsReturn result, gpointer data) {
    const std::unique_ptr<Installation> installation(static_cast<Installation*>(data));
    installation->done(static_cast<int>(result), installation->data);
}

int Install(KelvaraDecoderSession* session, const char* const* details, size_t count, const char* desktopId,
            KelvaraInstallDone done, void* data) {
    if (session == nullptr || !session->gstreamerProblem.empty() || done == nullptr || count == 0) {
        return KELVARA_INSTALL_INTERNAL_FAILURE;
    }
    try {
        std::vector<const gchar*> list(details, details + count);
        list.push_back(nullptr);
        GstInstallPluginsContext* context = gst_install_plugins_context_new();
        if (desktopId != nullptr) gst_install_plugins_context_set_desktop_id(context, desktopId);
        auto installation = std::make_unique<Installation>(Installation{done, data});
        const GstInstallPluginsReturn started = gst_install_plugins_async(list.data(), context, Installed, installation.get());
        gst_install_plugins_context_free(context);
        if (started == GST_INSTALL_PLUGINS_STARTED_OK) installation.release();  // Installed frees it
        return static_cast<int>(started);
    } catch (...) {
        return KELVARA_INSTALL_INTERNAL_FAILURE;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const KelvaraDecoderTable kelvara_decoder_module = {
    {KELVARA_DECODER_MODULE_ABI, sizeof(KelvaraDecoderTable), KELVARA_VERSION}, Open, Ask, Release, UpdateRegistry, Install,
};
