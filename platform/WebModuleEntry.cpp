// The web module's one export: a table of plain C functions over HttpSources. Everything else
// in it stays hidden, so that its copies of the core's classes never stand in for the
// program's own, and no C++ object or exception leaves it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "platform/HttpSource.h"
#include "platform/WebModuleTable.h"

using kelvara::platform::ByteSource;
using kelvara::platform::FileException;
using kelvara::platform::HttpOptions;
using kelvara::platform::HttpSources;

// Owns the HttpSources behind the opaque handle that makeSources hands out and freeSources
// deletes, so the program only ever holds a pointer to it.
struct KelvaraWebSources {
    explicit KelvaraWebSources(const HttpOptions& options) : sources(options) {}
    HttpSources sources;
};

// Holds one opened ByteSource behind the opaque file handle; deleting the handle in Release also
// destroys the source.
struct KelvaraWebFile {
    std::unique_ptr<ByteSource> source;
};

namespace {

// The reason is cut to one byte less than the buffer so that the terminating NUL always fits: a
// 2000-byte reason keeps its first 1023 bytes. `reason` must not be null.
void Fill(KelvaraWebError* error, int cause, int systemError, const char* reason, bool budgetSpent = false) {
    error->cause = cause;
    error->systemError = systemError;
    error->budgetSpent = budgetSpent ? 1 : 0;
    const std::size_t length = std::min(std::strlen(reason), sizeof error->reason - 1);
    std::memcpy(error->reason, reason, length);
    error->reason[length] = '\0';
}

// Carries every part of a FileException across as plain values: its cause as a number, the system
// error, the reason text and the budget flag.
void Fill(KelvaraWebError* error, const FileException& failure) {
    Fill(error, static_cast<int>(failure.cause()), failure.systemError(), failure.reason().c_str(),
         failure.budgetSpent());
}

// Runs `step`; any exception becomes the error, as a read error where it is no file's.
template <typename Step>
int Guarded(KelvaraWebError* error, Step step) noexcept {
    // Returns 0 when `step` completes and -1 from every catch, so `error` is written only on
    // failure and is left untouched after a 0.
    try {
        step();
        return 0;
    } catch (const FileException& failure) {
        Fill(error, failure);
    } catch (const std::bad_alloc&) {
        // Caught before std::exception so that running out of memory keeps its own code instead of
        // being reported as a read error.
        Fill(error, kKelvaraWebOutOfMemory, 0, "out of memory");
    } catch (const std::exception& failure) {
        Fill(error, static_cast<int>(FileException::Cause::ReadError), 0, failure.what());
    } catch (...) {
        Fill(error, static_cast<int>(FileException::Cause::ReadError), 0, "the web module failed");
    }
    return -1;
}

// makeSources has no error out-parameter, so any exception, from building the options or from the
// HttpSources constructor, can only be reported as null. The timeouts arrive as milliseconds.
KelvaraWebSources* MakeSources(const KelvaraWebOptions* options) noexcept {
    try {
        HttpOptions http;
        http.connectTimeout = std::chrono::milliseconds(options->connectTimeoutMs);
        http.totalTimeout = std::chrono::milliseconds(options->totalTimeoutMs);
        http.maxRedirects = options->maxRedirects;
        http.maxRequests = options->maxRequests;
        http.maxBytes = options->maxBytes;
        return new KelvaraWebSources(http);
    } catch (...) {
        return nullptr;
    }
}

KelvaraWebFile* Open(const KelvaraWebSources* sources, const char* address, KelvaraWebError* error) noexcept {
    KelvaraWebFile* file = nullptr;
    Guarded(error, [&] {
        // Starts as OpenFailed with an empty reason; HttpSources::Open fills it when it returns
        // null, and throwing it lets Guarded copy it into `error`.
        FileException failure(FileException::Cause::OpenFailed, 0, "");
        std::unique_ptr<ByteSource> source = sources->sources.Open(address, failure);
        if (source == nullptr) throw failure;
        // If this allocation throws, `source` is destroyed as the lambda unwinds and `file` stays
        // null, so a null result always comes with `error` filled.
        file = new KelvaraWebFile{std::move(source)};
    });
    return file;
}

int ReadAt(KelvaraWebFile* file, std::uint64_t offset, void* destination, std::size_t count, std::size_t* copied,
           KelvaraWebError* error) noexcept {
    *copied = 0;
    return Guarded(error, [&] {
        *copied = file->source->ReadAt(offset, std::span(static_cast<std::byte*>(destination), count));
    });
}

int Size(KelvaraWebFile* file, std::uint64_t* size, KelvaraWebError* error) noexcept {
    return Guarded(error, [&] { *size = file->source->Size(); });
}

void ExpectReadsBelow(KelvaraWebFile* file, std::uint64_t end) noexcept { file->source->ExpectReadsBelow(end); }

void Counters(const KelvaraWebFile* file, std::uint64_t* fetches, std::uint64_t* bytesFetched) noexcept {
    *fetches = file->source->Fetches();
    *bytesFetched = file->source->BytesFetched();
}

// Closing and freeing are separate calls, so a handle whose close failed still has to be given to
// Release.
int Close(KelvaraWebFile* file, KelvaraWebError* error) noexcept {
    return Guarded(error, [&] { file->source->Close(); });
}

void Release(KelvaraWebFile* file) noexcept { delete file; }

void FreeSources(KelvaraWebSources* sources) noexcept { delete sources; }

int List(const KelvaraWebSources* sources, const char* address, int (*visit)(void* context, const char* address),
         void* context, KelvaraWebError* error) noexcept {
    bool stopped = false;
    const int result = Guarded(error, [&] {
        // A non-zero return from `visit` means go on; HttpSources::List returning false means the
        // visitor stopped it, which becomes `stopped`.
        stopped = !sources->sources.List(address, [&](const std::string& found) { return visit(context, found.c_str()) != 0; });
    });
    // A failure wins over stopping: an exception raised after `visit` returned 0 still yields -1.
    // Otherwise 1 when stopped, 0 when every address was handed over.
    return result != 0 ? -1 : stopped ? 1 : 0;
}

}  // namespace

// The only symbol given default visibility. The initialisers must follow the field order of
// KelvaraWebFunctions, and the header carries the layout number and the table's size for the
// program to check.
extern "C" __attribute__((visibility("default"))) const KelvaraWebFunctions kelvara_web_module = {
    {KELVARA_WEB_MODULE_ABI, sizeof(KelvaraWebFunctions), KELVARA_VERSION},
    &MakeSources, &Open, &ReadAt, &Size, &ExpectReadsBelow, &Counters, &Close, &Release, &FreeSources, &List,
};
