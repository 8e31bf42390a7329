#include "platform/PrivateModule.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace kelvara::platform {

namespace {

// The folder of the running program, with its trailing slash; empty where it cannot be learned.
// Where /proc is not mounted (a chroot, a bare container) the name the program was started by
// stands in: the kernel hands it over in the auxiliary vector.
std::string ProgramFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
        path.resize(static_cast<std::size_t>(length));
    } else {
        const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
        if (started == nullptr || ::realpath(started, path.data()) == nullptr) return {};
        path.resize(path.find('\0'));
    }
    path.erase(path.rfind('/') + 1);
    return path;
}

}  // namespace

MappedModule MapPrivateModule(const std::string& path) {
    MappedModule module;
    module.path = path;
    if (module.path.empty() || module.path.front() != '/') {
        const std::string folder = ProgramFolder();
        if (folder.empty()) {
            module.problem = "the program's own folder is unknown";
            return module;
        }
        // Named as a user would look for it: /usr/lib/…, not /usr/bin/../lib/….
        module.path = (std::filesystem::path(folder) / module.path).lexically_normal().string();
    }
    module.handle = ::dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) {
        const char* reason = ::dlerror();
        module.problem = reason != nullptr ? reason : module.path;
        module.absent = ::access(module.path.c_str(), F_OK) != 0 && errno == ENOENT;
    }
    return module;
}

}  // namespace kelvara::platform
