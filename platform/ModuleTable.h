#pragma once

// The one form of every private module's boundary (the web module, the decoder module and its
// FFmpeg part): the module exports one table of plain C functions, under one name, and the
// table begins with this header. The loader (platform/PrivateModule.h) reads the header first
// and refuses a table whose layout number, size or build differs from its own: the modules
// are built with the programs that load them and are never mixed across versions.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kelvara_module_header {
    uint32_t abi_version;       /* the table's layout and meaning; raised with any change to either */
    uint32_t table_size;        /* sizeof the whole table, this header included, as the module was built */
    const char *build_version;  /* the Kelvara version the module was built from, "1.1.0" */
} kelvara_module_header;

#ifdef __cplusplus
}
#endif
