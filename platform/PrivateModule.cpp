#include "platform/PrivateModule.h"

#include <climits>

#include <dlfcn.h>
#include <unistd.h>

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

void* MapPrivateModule(const std::string& path, std::string& resolved, std::string& problem) {
    resolved = path;
    if (resolved.empty() || resolved.front() != '/') {
        const std::string folder = ProgramFolder();
        if (folder.empty()) {
            problem = "the program's own folder is unknown";
            return nullptr;
        }
        resolved.insert(0, folder);
    }
    void* module = ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        problem = reason != nullptr ? reason : resolved;
    }
    return module;
}

}  // namespace kelvara::platform
