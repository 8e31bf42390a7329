#pragma once

#include <string>

namespace kelvara::platform {

struct MappedModule {
    void* handle = nullptr;  // null where it could not be mapped
    std::string path;        // the path tried
    std::string problem;     // why not: "the program's own folder is unknown" or the loader's words
    bool absent = false;     // no file at `path`, as against a file the loader refused
};

// Maps one of the program's private modules (RTLD_NOW, RTLD_LOCAL), never to be unmapped: what
// it starts may live until the process ends. A relative `path` is taken from the running
// program's folder, so the same rule finds the module in the build tree, an install prefix and a
// package.
MappedModule MapPrivateModule(const std::string& path);

}  // namespace kelvara::platform
