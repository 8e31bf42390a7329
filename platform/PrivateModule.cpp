#include "platform/PrivateModule.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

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

// What differs between the table a module holds and the one this program reads; empty where
// nothing does. The header's own layout never changes, so all of it may be read.
std::string Differences(const kelvara_module_header& table, const ModuleForm& form) {
    std::string differences;
    const auto add = [&differences](const std::string& part) { differences += (differences.empty() ? "" : "; ") + part; };
    if (table.build_version == nullptr || std::string_view(table.build_version) != KELVARA_VERSION) {
        const std::string built = table.build_version != nullptr ? "Kelvara " + std::string(table.build_version)
                                                                 : std::string("an unknown version");
        add("it was built for " + built + ", this program is Kelvara " KELVARA_VERSION);
    }
    if (table.abi_version != form.abiVersion) {
        add("its table has ABI version " + std::to_string(table.abi_version) + ", this program reads version " +
            std::to_string(form.abiVersion));
    }
    if (table.table_size != form.tableSize) {
        add("its table has " + std::to_string(table.table_size) + " bytes, this program's " +
            std::to_string(form.tableSize));
    }
    return differences;
}

}  // namespace

MappedModule MapPrivateModule(const std::string& path, const ModuleForm& form) {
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
        return module;
    }
    const auto* table = static_cast<const kelvara_module_header*>(::dlsym(module.handle, form.symbol));
    if (table == nullptr) {
        module.problem = module.path + " is not a module of this program: it exports no " + std::string(form.symbol);
        return module;
    }
    const std::string differences = Differences(*table, form);
    if (!differences.empty()) {
        module.problem = module.path + " is of another version: " + differences;
        return module;
    }
    module.table = table;
    return module;
}

}  // namespace kelvara::platform
