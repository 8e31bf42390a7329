// The C face of the core: every call catches what the core throws, so no exception and no C++
// object crosses into the caller.
#include "kelvara/kelvara.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <locale.h>
#include <unistd.h>

#include "inspection/FileOutcome.h"
#include "inspection/JsonReport.h"
#include "inspection/Streams.h"
#include "policy/Policy.h"
#include "facts/Findings.h"
#include "platform/ByteSource.h"
#include "platform/File.h"
#include "platform/FileException.h"
#include "platform/WebAddress.h"
#include "platform/WebModule.h"
#include "reader/AviRecords.h"
#include "report/OpenAviFile.h"

// The outcome as the core made it. The JSON is laid out on the first call that asks for it:
// a caller that wants only the outcome or the report does not pay for it.
struct kelvara_inspection {
    // The core's result, moved in by Finish; every other field is derived from it there, except
    // the lazily made JSON.
    kelvara::inspection::FileOutcome outcome;
    std::string path;
    std::vector<kelvara::inspection::Stream> model;  // owns the strings the structs lend
    // C views of model, one per stream and in the same order; their text pointers point into
    // model's strings, so model must not change once these are built.
    std::vector<kelvara_stream> streams;
    std::vector<std::pair<std::string, std::string>> findings;  // id and sentence
    // Filled only when the outcome is Ok and has facts; otherwise NaN or -1 reach the caller.
    std::optional<double> seconds;
    std::optional<std::uint64_t> bitRate;
    // Set from the outcome in Finish; the default never reaches a caller, because Finish always
    // overwrites it.
    kelvara_outcome value = KELVARA_READ_ERROR;
    // Guards json so that kelvara_json builds it at most once, even when several threads ask at
    // the same time.
    std::once_flag jsonMade;
    std::string json;
};

namespace {

using kelvara::platform::ByteSource;
using kelvara::platform::FileException;

// Bytes in the caller's memory, valid for the call.
class MemorySource final : public ByteSource {
public:
    // data may be null only with size 0; kelvara_inspect_memory refuses a null pointer with a
    // nonzero size before this is built.
    MemorySource(const void* data, std::size_t size) : data_(static_cast<const std::byte*>(data)), size_(size) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override {
        ++fetches_;
        // Every call is counted in fetches_, even one that returns nothing; a read at or past the
        // end copies nothing.
        if (offset >= size_ || data_ == nullptr) return 0;
        // The minimum is taken in 64 bits and always fits size_t, since it never exceeds the
        // destination's size: size 100, offset 90 and a 32-byte destination copy 10 bytes.
        const std::size_t count = std::min<std::uint64_t>(destination.size(), size_ - offset);
        std::memcpy(destination.data(), data_ + offset, count);
        bytesFetched_ += count;
        return count;
    }
    std::uint64_t Size() override { return size_; }
    void Close() override {}

private:
    const std::byte* data_;
    std::size_t size_;
};

// The caller's reader. Whatever it returns is checked: an error, more than asked for, or an
// end before its size is a read error, as a failing disk would be.
class ReaderSource final : public ByteSource {
public:
    // The struct is copied, so the caller's kelvara_reader need not outlive this call; user and
    // read_at must stay usable until the inspection returns.
    explicit ReaderSource(const kelvara_reader& reader) : reader_(reader) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override {
        // Offsets at or past the declared size return 0 without calling the reader at all.
        if (offset >= reader_.size) return 0;
        // The request is clipped to the declared size: with size 100, offset 90 and a 32-byte
        // buffer, only 10 bytes are wanted.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(destination.size(), reader_.size - offset));
        std::size_t got = 0;
        // Short reads are allowed: the reader is asked again for the remainder, and each call
        // counts as a fetch.
        while (got < wanted) {
            ++fetches_;
            const std::int64_t n = reader_.read_at(reader_.user, offset + got, destination.data() + got, wanted - got);
            if (n < 0) throw FileException(FileException::Cause::ReadError, std::string("the reader failed"), "");
            // A count larger than the space asked for cannot be trusted, so it fails the whole
            // read instead of being clipped.
            if (static_cast<std::uint64_t>(n) > wanted - got) {
                throw FileException(FileException::Cause::ReadError, std::string("the reader gave more bytes than asked for"), "");
            }
            // Without this check a reader that keeps returning 0 before its size would keep this
            // loop spinning forever.
            if (n == 0) {
                throw FileException(FileException::Cause::ReadError, std::string("the reader ended before its size"), "");
            }
            got += static_cast<std::size_t>(n);
            bytesFetched_ += static_cast<std::uint64_t>(n);
        }
        // When it returns, got always equals wanted; every shortfall has thrown before this point.
        return got;
    }
    std::uint64_t Size() override { return reader_.size; }
    void Close() override {}

private:
    kelvara_reader reader_;
};

namespace model = kelvara::inspection;

// The C enum is the core's list of outcomes, value for value.
static_assert(KELVARA_OK == static_cast<int>(model::Outcome::Ok));
static_assert(KELVARA_CANT_OPEN == static_cast<int>(model::Outcome::CantOpen));
static_assert(KELVARA_NOT_AVI == static_cast<int>(model::Outcome::NotAvi));
static_assert(KELVARA_CORRUPTED == static_cast<int>(model::Outcome::Corrupted));
static_assert(KELVARA_READ_ERROR == static_cast<int>(model::Outcome::ReadError));
// No core outcome lies past KELVARA_READ_ERROR, so the cast never yields a value the C enum lacks.
static_assert(model::kOutcomes.size() == KELVARA_READ_ERROR + 1);

// ToC picks one of the two kinds; equal values would hide that choice from callers.
static_assert(KELVARA_VIDEO != KELVARA_AUDIO);

// The only flag bits accepted; UnknownFlags turns any other set bit into a refusal.
constexpr unsigned kKnownFlags = KELVARA_FACTS;

// Null marks an absent value, so a stream whose name is the empty string still differs from one
// with no name.
const char* OrNullText(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Unknown numbers become NaN, -1 or 0, and absent texts become null; the text pointers are
// borrowed from stream and live only as long as it does.
kelvara_stream ToC(const model::Stream& stream) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    kelvara_stream c{};
    // Records the struct's size, as built, in the struct itself.
    c.struct_size = sizeof(kelvara_stream);
    c.kind = stream.kind == kelvara::StreamKind::Video ? KELVARA_VIDEO : KELVARA_AUDIO;
    c.number = stream.number;
    c.handler = stream.handler;
    c.codec_tag = stream.codecTag;
    c.codec_name = stream.codecName.c_str();
    c.codec_company = stream.codecCompany.c_str();
    c.catalogue = stream.catalogue;
    c.width = stream.width;
    c.height = stream.height;
    c.rate = stream.rate;
    c.scale = stream.scale;
    // NaN for every audio stream, and for a video stream whose rate gives no number.
    c.frames_per_second = stream.kind == kelvara::StreamKind::Video && stream.framesPerSecond ? *stream.framesPerSecond : nan;
    c.sample_rate = stream.sampleRate;
    c.channels = stream.channels;
    c.bits_per_sample = stream.bitsPerSample;
    c.seconds = stream.seconds.value_or(nan);
    // -1 marks a bit rate that the headers do not give.
    c.bit_rate = stream.bitRate ? static_cast<std::int64_t>(*stream.bitRate) : -1;
    c.name = OrNullText(stream.name);
    c.format_id = stream.format ? stream.format->id.data() : nullptr;  // the table's texts end in NUL
    c.format_name = stream.format ? stream.format->name.data() : nullptr;
    // Reports whether the stream list had a format chunk, as 1 or 0.
    c.has_headers = stream.hasFormat ? 1 : 0;
    c.bitmap_width = stream.bitmapWidth.value_or(0);
    c.bitmap_height = stream.bitmapHeight.value_or(0);
    return c;
}

// Takes the outcome by value and returns a heap object that the caller owns; path must not be
// null, which is why every entry point passes "" in place of a null pointer.
kelvara_inspection* Finish(const char* path, model::FileOutcome outcome) {
    auto inspection = std::make_unique<kelvara_inspection>();
    // Read before the move below, while outcome still holds the value.
    inspection->value = static_cast<kelvara_outcome>(outcome.outcome);
    inspection->outcome = std::move(outcome);
    inspection->path = path;
    // Made once, here: every later call hands out the same structs.
    inspection->model = model::StreamsOf(inspection->outcome);
    // With the space reserved, the loop below adds exactly one C struct for each model stream.
    inspection->streams.reserve(inspection->model.size());
    for (const model::Stream& stream : inspection->model) inspection->streams.push_back(ToC(stream));
    // Seconds and bit rate need an Ok outcome with facts; the findings need withFacts as well, so
    // without KELVARA_FACTS the finding count stays 0.
    if (inspection->outcome.Ok() && inspection->outcome.facts) {
        const kelvara::facts::FileFacts& facts = *inspection->outcome.facts;
        inspection->seconds = kelvara::facts::LongestExactSeconds(facts);
        inspection->bitRate = kelvara::facts::FileBitRate(facts);
        if (inspection->outcome.withFacts) {
            for (const kelvara::facts::Finding& finding : kelvara::facts::FindingsOf(facts)) {
                inspection->findings.emplace_back(kelvara::facts::CodeName(finding.code),
                                                  kelvara::facts::FindingSentence(finding));
            }
        }
    }
    // Until this release, a throw anywhere above frees the half-built inspection through the
    // unique_ptr.
    return inspection.release();
}

// Builds a CantOpen outcome with the core's own message for it and the given reason, so a refused
// call still returns an inspection instead of null.
model::FileOutcome CantOpen(std::string reason) {
    model::FileOutcome outcome;
    outcome.outcome = model::Outcome::CantOpen;
    outcome.message = model::Describe(model::Outcome::CantOpen).message;
    outcome.reason = std::move(reason);
    return outcome;
}

// Flags this library does not know are a caller's mistake, told rather than ignored.
std::optional<model::FileOutcome> UnknownFlags(unsigned flags) {
    // Flags 0x5 leave 0x4 unknown, which gives the reason "unknown flag bits 0x4".
    const unsigned unknown = flags & ~kKnownFlags;
    if (unknown == 0) return std::nullopt;
    // 64 bytes hold the fixed text plus every hex digit an unsigned can have.
    char text[64];
    std::snprintf(text, sizeof text, "unknown flag bits 0x%X", unknown);
    return CantOpen(text);
}

// The report's numbers ("29.970") and the findings' are printf's, which follow the thread's LC_NUMERIC; a host
// program may have set its own (Qt and GTK do). The inspection runs in the C locale on the
// calling thread alone, and the thread's own comes back after.
class CLocaleScope {
public:
    // uselocale returns the thread's locale in force before, which the destructor puts back; if
    // newlocale failed, the thread's locale is left alone and previous_ stays empty.
    CLocaleScope() : previous_(CLocale() != locale_t{} ? ::uselocale(CLocale()) : locale_t{}) {}
    ~CLocaleScope() {
        // An empty previous_ means nothing was switched, so there is nothing to restore.
        if (previous_ != locale_t{}) ::uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    // Made once, by whichever thread comes first (a function-local static), never changed.
    static locale_t CLocale() {
        // Built once and never freed; every later scope on any thread shares this one locale
        // object.
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }
    locale_t previous_;
};

// Runs one inspection under the C locale, with Finish inside the same scope; it returns null only
// on bad_alloc or an exception it cannot turn into an outcome, as the header promises.
template <class Inspect>
kelvara_inspection* Run(const char* path, const Inspect& inspect) noexcept {
    const CLocaleScope locale;
    try {
        return Finish(path, inspect());
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::exception& error) {
        // InspectFile keeps what the file does inside the outcome; anything else is this
        // file's read error too.
        try {
            // The exception's text becomes a read-error outcome; if even that cannot be built, the
            // caller gets null.
            return Finish(path, kelvara::inspection::FileErrorOutcome(error.what(), false));
        } catch (...) {
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

// Null unless the outcome is Ok and holds facts; the declared stream count and the time both go
// through this check.
const kelvara::facts::FileFacts* FactsOf(const kelvara_inspection* inspection) {
    if (inspection == nullptr || !inspection->outcome.Ok() || !inspection->outcome.facts) return nullptr;
    return &*inspection->outcome.facts;
}

// An empty reason is given to the caller as null, "nothing more to say".
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Addresses through kelvara-report's web module, which lies beside this library as installed
// (KELVARA_WEB_MODULE_FROM_LIBDIR) or as built; loaded at the first address only.
const kelvara::platform::RemoteSources& AddressSources() {
    // A function-local static, so the module's location is looked up once, by the first caller,
    // and shared after that.
    static const kelvara::platform::WebModuleSources sources({}, [] {
        Dl_info self{};
        std::string folder;
        // dladdr on one of this library's own functions gives the path of the shared object that
        // holds it.
        if (::dladdr(reinterpret_cast<void*>(&kelvara_inspect_address), &self) != 0 && self.dli_fname != nullptr) {
            folder = self.dli_fname;
            // Keeps everything up to and including the last '/'; with no '/', rfind's npos plus
            // one wraps to 0 and the folder becomes empty.
            folder.erase(folder.rfind('/') + 1);
        }
        // The installed place is tried first and then the build tree's; the first path that exists
        // wins.
        for (const char* relative : {KELVARA_WEB_MODULE_FROM_LIBDIR, KELVARA_WEB_MODULE_FROM_BUILT_LIBDIR}) {
            if (::access((folder + relative).c_str(), F_OK) == 0) return folder + relative;
        }
        // Neither exists: the installed path is returned anyway, so the failure shows when the
        // module is loaded.
        return folder + KELVARA_WEB_MODULE_FROM_LIBDIR;
    }());
    return sources;
}

}  // namespace

extern "C" {

// A null path is read as "", so the outcome, the path and the JSON all have a string to carry.
kelvara_inspection* kelvara_inspect_path(const char* path, unsigned flags) {
    const char* name = path != nullptr ? path : "";
    return Run(name, [&] {
        if (auto refused = UnknownFlags(flags)) return std::move(*refused);
        return kelvara::inspection::InspectFile(name, (flags & KELVARA_FACTS) != 0);
    });
}

kelvara_inspection* kelvara_inspect_address(const char* address, unsigned flags) {
    const char* name = address != nullptr ? address : "";
    // Credentials are masked in the name that is kept and shown as the path, while the unmasked
    // address is the one actually opened.
    const std::string shown = kelvara::platform::MaskCredentials(name);
    return Run(shown.c_str(), [&] {
        if (auto refused = UnknownFlags(flags)) return std::move(*refused);
        if (!kelvara::platform::IsWebAddress(name)) {
            return CantOpen("not an s3://, http:// or https:// address (kelvara_inspect_path reads local files)");
        }
        // The scope holds the web module's sources for the length of the InspectFile call.
        const kelvara::platform::File::ScopedRemoteSources scope(&AddressSources());
        return kelvara::inspection::InspectFile(name, (flags & KELVARA_FACTS) != 0);
    });
}

// Returns 0 or 1 from ListRemote's result and -1 on failure, with the reason copied, cut short if
// needed and always NUL-terminated, when a buffer is given.
int kelvara_list_address(const char* address, int (*visit)(void* context, const char* address), void* context,
                         char* reason, std::size_t reason_size) {
    const auto fail = [&](const std::string& why) {
        if (reason != nullptr && reason_size > 0) {
            // reason_size 8 with "out of memory" copies "out of " and a NUL.
            const std::size_t length = std::min(why.size(), reason_size - 1);
            std::memcpy(reason, why.data(), length);
            reason[length] = '\0';
        }
        return -1;
    };
    if (address == nullptr || visit == nullptr) return fail("no address or no visitor");
    if (!kelvara::platform::IsS3Address(address)) return fail("only s3:// addresses can be listed");
    try {
        const kelvara::platform::File::ScopedRemoteSources scope(&AddressSources());
        const bool done = kelvara::platform::File::ListRemote(
            address, [&](const std::string& found) { return visit(context, found.c_str()) != 0; });
        return done ? 0 : 1;
    } catch (const kelvara::platform::FileException& failure) {
        return fail(failure.reason());
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& failure) {
        return fail(failure.what());
    } catch (...) {
        return fail("the listing failed");
    }
}

// The path recorded is "", as the header says; null data with size 0 is allowed, and every read on
// it then returns 0.
kelvara_inspection* kelvara_inspect_memory(const void* data, std::size_t size, unsigned flags) {
    return Run("", [&] {
        if (auto refused = UnknownFlags(flags)) return std::move(*refused);
        if (data == nullptr && size > 0) return CantOpen("no data");
        return kelvara::inspection::InspectSource(std::make_unique<MemorySource>(data, size), "", (flags & KELVARA_FACTS) != 0);
    });
}

kelvara_inspection* kelvara_inspect_reader(const kelvara_reader* reader, unsigned flags) {
    return Run("", [&] {
        if (auto refused = UnknownFlags(flags)) return std::move(*refused);
        // Checked before the reader is copied, so read_at is never null inside ReaderSource.
        if (reader == nullptr || reader->read_at == nullptr) return CantOpen("no reader");
        return kelvara::inspection::InspectSource(std::make_unique<ReaderSource>(*reader), "", (flags & KELVARA_FACTS) != 0);
    });
}

kelvara_outcome kelvara_outcome_of(const kelvara_inspection* inspection) {
    // A null inspection reads as a read error, the value a failed allocation leaves behind.
    return inspection != nullptr ? inspection->value : KELVARA_READ_ERROR;
}

const char* kelvara_message(const kelvara_inspection* inspection) {
    // Only failed outcomes have a message; Ok gives null.
    return inspection != nullptr && inspection->value != KELVARA_OK ? inspection->outcome.message.c_str() : nullptr;
}

const char* kelvara_reason(const kelvara_inspection* inspection) {
    return inspection != nullptr ? OrNull(inspection->outcome.reason) : nullptr;
}

const char* kelvara_report_text(const kelvara_inspection* inspection) {
    // Null unless the outcome is Ok; the text is borrowed from the inspection until kelvara_free.
    return inspection != nullptr && inspection->value == KELVARA_OK ? inspection->outcome.report.PlainText().c_str()
                                                                     : nullptr;
}

std::size_t kelvara_stream_count(const kelvara_inspection* inspection) {
    // 0 for any outcome but Ok, and for a null inspection.
    return inspection != nullptr && inspection->value == KELVARA_OK ? inspection->streams.size() : 0;
}

const kelvara_stream* kelvara_stream_at(const kelvara_inspection* inspection, std::size_t index) {
    // Bounds are checked through the count, so any failed outcome or bad index gives null.
    if (inspection == nullptr || index >= kelvara_stream_count(inspection)) return nullptr;
    return &inspection->streams[index];
}

const char* kelvara_path(const kelvara_inspection* inspection) {
    return inspection != nullptr ? inspection->path.c_str() : nullptr;
}

std::int64_t kelvara_file_size(const kelvara_inspection* inspection) {
    // Past what int64 holds is no size a file has: unknown.
    return inspection != nullptr && inspection->outcome.fileSize && *inspection->outcome.fileSize <= INT64_MAX
               ? static_cast<std::int64_t>(*inspection->outcome.fileSize)
               : -1;
}

// -1 unless the outcome is Ok and holds facts.
std::int64_t kelvara_declared_stream_count(const kelvara_inspection* inspection) {
    const auto* facts = FactsOf(inspection);
    return facts != nullptr ? facts->count : -1;
}

// NaN when Finish found no exact length.
double kelvara_seconds(const kelvara_inspection* inspection) {
    return inspection != nullptr && inspection->seconds ? *inspection->seconds
                                                         : std::numeric_limits<double>::quiet_NaN();
}

const char* kelvara_time(const kelvara_inspection* inspection) {
    const auto* facts = FactsOf(inspection);
    return facts != nullptr && facts->time ? facts->time->c_str() : nullptr;
}

std::int64_t kelvara_bit_rate(const kelvara_inspection* inspection) {
    // A rate past what int64 holds is no rate a file has: unknown.
    return inspection != nullptr && inspection->bitRate && *inspection->bitRate <= INT64_MAX
               ? static_cast<std::int64_t>(*inspection->bitRate)
               : -1;
}

// Empty unless the inspection was asked for facts and came out Ok with them.
std::size_t kelvara_finding_count(const kelvara_inspection* inspection) {
    return inspection != nullptr ? inspection->findings.size() : 0;
}

// The count check also covers a null inspection, since the count is then 0.
const char* kelvara_finding_id(const kelvara_inspection* inspection, std::size_t index) {
    return index < kelvara_finding_count(inspection) ? inspection->findings[index].first.c_str() : nullptr;
}

const char* kelvara_finding_text(const kelvara_inspection* inspection, std::size_t index) {
    return index < kelvara_finding_count(inspection) ? inspection->findings[index].second.c_str() : nullptr;
}

const char* kelvara_json(const kelvara_inspection* inspection) {
    if (inspection == nullptr) return nullptr;
    // Made once even when threads ask at the same time; a failed attempt (no memory) leaves
    // the flag unset for the next call.
    auto* made = const_cast<kelvara_inspection*>(inspection);
    try {
        std::call_once(made->jsonMade, [made] {
            const CLocaleScope locale;  // a finding's sentence has printf's numbers
            made->json = kelvara::inspection::JsonReport(kelvara::inspection::JsonReport::Form::Object).Entry(made->path.c_str(), made->outcome);
        });
    } catch (...) {
        return nullptr;
    }
    // Borrowed until kelvara_free, like every other string the inspection lends.
    return made->json.c_str();
}

// Frees the model, the C structs and the JSON together, so every pointer lent out stops being
// valid at once.
void kelvara_free(kelvara_inspection* inspection) { delete inspection; }

const char* kelvara_version(void) { return KELVARA_VERSION; }


// Holds either a loaded policy or the error text explaining why none loaded.
struct kelvara_policy {
    std::optional<kelvara::policy::Policy> policy;
    std::string error;
};

kelvara_policy* kelvara_policy_load(const char* path) {
    // nothrow new keeps out-of-memory from throwing across the C boundary; it simply returns null.
    auto* made = new (std::nothrow) kelvara_policy;
    if (made == nullptr) return nullptr;
    try {
        if (path == nullptr) {
            made->error = "no policy file given";
        } else {
            // Whatever LoadPolicy throws is caught below; its text becomes the error.
            made->policy = kelvara::policy::LoadPolicy(path);
        }
    } catch (const std::bad_alloc&) {
        delete made;
        return nullptr;
    } catch (const std::exception& error) {
        // Copying the text can itself run out of memory, and then the half-made policy is freed.
        try {
            made->error = error.what();
        } catch (...) {
            delete made;
            return nullptr;
        }
    }
    return made;
}

const char* kelvara_policy_error(const kelvara_policy* policy) {
    if (policy == nullptr) return nullptr;
    // Null when a policy loaded; otherwise the stored error text.
    return policy->policy ? nullptr : policy->error.c_str();
}

const char* kelvara_policy_name(const kelvara_policy* policy) {
    return policy != nullptr && policy->policy ? policy->policy->name.c_str() : nullptr;
}

// Null unless the policy loaded and json parses to an object whose "code" is "ok"; a parse failure
// yields a non-object value here instead of throwing.
char* kelvara_policy_check(const kelvara_policy* policy, const char* json) {
    if (policy == nullptr || !policy->policy || json == nullptr) return nullptr;
    try {
        const auto entry = kelvara::inspection::Json::parse(json, nullptr, false);
        if (!entry.is_object() || entry.value("code", std::string()) != "ok") return nullptr;
        const std::string text = kelvara::policy::VerdictJson(kelvara::policy::Check(*policy->policy, entry))
                                     .dump(-1, ' ', false, kelvara::inspection::Json::error_handler_t::replace);
        // Allocated with malloc, so the caller releases it with free; a failed allocation returns
        // null.
        auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    } catch (...) {
        return nullptr;
    }
}

// Deleting null does nothing, so a failed load can be passed here too.
void kelvara_policy_free(kelvara_policy* policy) { delete policy; }

}  // extern "C"
