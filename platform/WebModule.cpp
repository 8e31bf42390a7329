#include "platform/WebModule.h"

#include <climits>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/WebAddress.h"

namespace kelvara::platform {

namespace {

// The folder of the running program, with its trailing slash; empty where it cannot be learned.
std::string ProgramFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    return path;
}

}  // namespace

WebModuleSources::WebModuleSources(HttpOptions options, std::string modulePath)
    : options_(options), modulePath_(std::move(modulePath)) {}

std::string WebModuleSources::DefaultModulePath() { return KELVARA_WEB_MODULE; }

bool WebModuleSources::Handles(const std::string& name) const { return IsWebAddress(name); }

std::unique_ptr<ByteSource> WebModuleSources::Open(const std::string& name, FileException& error) const {
    std::call_once(loaded_, [this] { Load(); });
    if (sources_ == nullptr) {
        error = FileException(FileException::Cause::OpenFailed, problem_, MaskCredentials(name));
        return nullptr;
    }
    return sources_->Open(name, error);
}

void WebModuleSources::Load() const {
    std::string path = modulePath_;
    if (path.empty() || path.front() != '/') {
        const std::string folder = ProgramFolder();
        if (folder.empty()) {
            problem_ = "web addresses need the web module, and the program's own folder is unknown";
            return;
        }
        path.insert(0, folder);
    }
    // Never closed: its sources, and the connections each thread keeps, live until the end.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        problem_ = std::string("web addresses need the web module: ") + (reason != nullptr ? reason : path);
        return;
    }
    const auto make = reinterpret_cast<MakeWebSourcesFunction>(::dlsym(module, kMakeWebSourcesSymbol));
    if (make == nullptr) {
        problem_ = "the web module " + path + " is of another version of the program";
        return;
    }
    sources_.reset(make(&options_));
    if (sources_ == nullptr) problem_ = "the web module " + path + " could not start";
}

}  // namespace kelvara::platform
