/*
 * Serves web addresses as ByteSources by calling through a function table that a separately mapped
 * web module exports. The module is mapped and its sources made once, on the first Open or List,
 * under call_once; later calls use the stored table and sources, or report the problem recorded
 * then. Open wraps each module file in a WebModuleFile that forwards reads, size and close and
 * refreshes the fetch counters; module errors become FileExceptions with credentials masked from
 * the name.
 */
#include "platform/WebModule.h"

#include <exception>
#include <new>
#include <span>
#include <utility>

#include "platform/PrivateModule.h"
#include "platform/WebAddress.h"

namespace kelvara::platform {

namespace {

// The error the module gave, as this side's exception.
FileException ErrorFrom(const KelvaraWebError& error, const std::string& name) {
    // Out of memory is thrown here rather than returned, so it never reaches a caller as a
    // FileException.
    if (error.cause == kKelvaraWebOutOfMemory) throw std::bad_alloc();
    // The module's cause numbers are taken directly as FileException::Cause values; its own reason
    // text is preferred over systemError.
    const auto cause = static_cast<FileException::Cause>(error.cause);
    FileException failure = error.reason[0] != '\0' ? FileException(cause, error.reason, MaskCredentials(name))
                                                     : FileException(cause, error.systemError, MaskCredentials(name));
    if (error.budgetSpent != 0) failure.MarkBudgetSpent();
    return failure;
}

// A file at a web address, read through the module's functions.
class WebModuleFile final : public ByteSource {
public:
    WebModuleFile(const KelvaraWebFunctions& functions, KelvaraWebFile* file, std::string name)
        : functions_(functions), file_(file), name_(std::move(name)) {
        // Reads the counters once at opening, before any read.
        Count();
    }
    ~WebModuleFile() override { functions_.release(file_); }
    WebModuleFile(const WebModuleFile&) = delete;
    WebModuleFile& operator=(const WebModuleFile&) = delete;

    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override {
        std::size_t copied = 0;
        KelvaraWebError error{};
        const int result = functions_.readAt(file_, offset, destination.data(), destination.size(), &copied, &error);
        // Counted before the result is checked, so a failed read's fetches count too.
        Count();
        if (result != 0) throw ErrorFrom(error, name_);
        return copied;
    }

    std::uint64_t Size() override {
        std::uint64_t size = 0;
        KelvaraWebError error{};
        if (functions_.size(file_, &size, &error) != 0) throw ErrorFrom(error, name_);
        return size;
    }

    void ExpectReadsBelow(std::uint64_t end) override { functions_.expectReadsBelow(file_, end); }

    void Close() override {
        KelvaraWebError error{};
        if (functions_.close(file_, &error) != 0) throw ErrorFrom(error, name_);
    }

private:
    void Count() { functions_.counters(file_, &fetches_, &bytesFetched_); }

    // A reference into the module's table, which stays valid because the module is never unmapped.
    const KelvaraWebFunctions& functions_;
    KelvaraWebFile* file_;
    std::string name_;
};

}  // namespace

WebModuleSources::WebModuleSources(HttpOptions options, std::string modulePath)
    : options_(options), modulePath_(std::move(modulePath)) {}

WebModuleSources::~WebModuleSources() {
    // The module stays mapped: libcurl's global state may outlive this object.
    if (sources_ != nullptr && functions_ != nullptr) functions_->freeSources(sources_);
}

std::string WebModuleSources::DefaultModulePath() { return KELVARA_WEB_MODULE; }

bool WebModuleSources::Handles(const std::string& name) const { return IsWebAddress(name); }

std::unique_ptr<ByteSource> WebModuleSources::Open(const std::string& name, FileException& error) const {
    // Concurrent first calls wait for one Load; afterwards sources_ and problem_ no longer change.
    std::call_once(loaded_, [this] { Load(); });
    if (sources_ == nullptr) {
        error = FileException(FileException::Cause::OpenFailed, problem_, MaskCredentials(name));
        return nullptr;
    }
    KelvaraWebError failure{};
    KelvaraWebFile* file = functions_->open(sources_, name.c_str(), &failure);
    if (file == nullptr) {
        error = ErrorFrom(failure, name);
        return nullptr;
    }
    return std::make_unique<WebModuleFile>(*functions_, file, name);
}

bool WebModuleSources::List(const std::string& name, const std::function<bool(const std::string&)>& visit) const {
    std::call_once(loaded_, [this] { Load(); });
    if (sources_ == nullptr) throw FileException(FileException::Cause::ReadError, problem_, name);
    // `visit` runs on this side; what it throws waits here while the module unwinds its own frames.
    struct Context {
        const std::function<bool(const std::string&)>* visit;
        std::exception_ptr thrown;
    } context{&visit, nullptr};
    // Captures nothing, so it converts to the plain function pointer the module's list takes.
    const auto call = [](void* data, const char* address) -> int {
        auto& context = *static_cast<Context*>(data);
        try {
            return (*context.visit)(address) ? 1 : 0;
        } catch (...) {
            context.thrown = std::current_exception();
            return 0;
        }
    };
    KelvaraWebError failure{};
    const int result = functions_->list(sources_, name.c_str(), call, &context, &failure);
    // Rethrown before the result is looked at, so the caller sees the visitor's error rather than
    // the module's.
    if (context.thrown) std::rethrow_exception(context.thrown);
    if (result < 0) throw ErrorFrom(failure, name);
    // A negative result is a failure; zero gives true, any positive result false.
    return result == 0;
}

void WebModuleSources::Load() const {
    // Never closed: its sources, and the connections each thread keeps, live until the end.
    const MappedModule module = MapPrivateModule(
        modulePath_, {KELVARA_WEB_MODULE_SYMBOL, KELVARA_WEB_MODULE_ABI, sizeof(KelvaraWebFunctions)});
    const KelvaraWebFunctions* functions = TableOf<KelvaraWebFunctions>(module);
    if (functions == nullptr) {
        // Kept for every later Open and List, with functions_ and sources_ left null.
        problem_ = "web addresses need the web module: " + module.problem;
        return;
    }
    const KelvaraWebOptions options{options_.connectTimeout.count(), options_.totalTimeout.count(),
                                    options_.maxRedirects, options_.maxRequests, options_.maxBytes};
    functions_ = functions;
    // When makeSources returns null the table is kept, but every Open and List reports problem_,
    // and the destructor frees nothing.
    sources_ = functions->makeSources(&options);
    if (sources_ == nullptr) problem_ = "the web module " + module.path + " could not start";
}

}  // namespace kelvara::platform
