#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/ModuleTable.h"

namespace kelvara::platform {

// What the loading side expects of a module's table.
struct ModuleForm {
    const char* symbol;        // the one name the module exports
    std::uint32_t abiVersion;  // the table's layout number
    std::uint32_t tableSize;   // sizeof the table on the loading side
};

struct MappedModule {
    void* handle = nullptr;                        // null where it could not be mapped
    const kelvara_module_header* table = nullptr;  // null unless the table matched
    std::string path;                              // the path tried
    // Why there is no table: "the program's own folder is unknown", the loader's words, or the
    // path and what differs from this program.
    std::string problem;
    bool absent = false;  // no file at `path`, as against a file the loader refused
};

// Maps one of the program's private modules (RTLD_NOW, RTLD_LOCAL), never to be unmapped: what
// it starts may live until the process ends. A relative `path` is taken from the running
// program's folder, so that the same rule finds the module in the build tree, an install prefix
// and a package. The module's table is found under `form.symbol` and taken only where its
// layout number, its size and the version it was built from are this program's.
MappedModule MapPrivateModule(const std::string& path, const ModuleForm& form);

// The table as the loading side declares it; its header is its first member.
template <class Table>
const Table* TableOf(const MappedModule& module) {
    static_assert(std::is_standard_layout_v<Table> && offsetof(Table, header) == 0);
    return reinterpret_cast<const Table*>(module.table);
}

}  // namespace kelvara::platform
