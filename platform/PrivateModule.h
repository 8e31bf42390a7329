#pragma once

#include <string>

namespace kelvara::platform {

// Maps one of the program's private modules (RTLD_NOW, RTLD_LOCAL), never to be unmapped: what
// it starts may live until the process ends. A relative `path` is taken from the running
// program's folder, so the same rule finds the module in the build tree, an install prefix and a
// package. `resolved` gets the path tried. Null where it cannot be mapped, with `problem` set:
// "the program's own folder is unknown" or the loader's words.
void* MapPrivateModule(const std::string& path, std::string& resolved, std::string& problem);

}  // namespace kelvara::platform
