#pragma once

// What the web module and the program hand each other: plain C, an opaque handle, byte
// buffers, integers and C strings. Each side keeps its own C++ runtime (the program links its
// copy statically), so no C++ object, string or exception may cross.
#include <stddef.h>
#include <stdint.h>

#include "platform/ModuleTable.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KelvaraWebOptions {
    int64_t connectTimeoutMs;
    int64_t totalTimeoutMs;
    long maxRedirects;
    uint64_t maxRequests;
    uint64_t maxBytes;
} KelvaraWebOptions;

// Why a call failed: the FileException cause (its number), or kKelvaraWebOutOfMemory; the
// system's error number, or the reason as text; and whether the budget ran out.
enum { kKelvaraWebOutOfMemory = -1 };
typedef struct KelvaraWebError {
    int cause;
    int systemError;
    int budgetSpent;    // non-zero: refused for the file's budget (FileException::budgetSpent)
    char reason[1024];  // NUL-terminated, cut where longer
} KelvaraWebError;

// Opaque: only the module knows what they hold.
typedef struct KelvaraWebSources KelvaraWebSources;
typedef struct KelvaraWebFile KelvaraWebFile;

// Every function returns at once on failure with `error` filled; none throws.
typedef struct KelvaraWebFunctions {
    kelvara_module_header header;
    // Makes the sources (initialising libcurl), once; null where that failed.
    KelvaraWebSources* (*makeSources)(const KelvaraWebOptions* options);
    // The open file, or null.
    KelvaraWebFile* (*open)(const KelvaraWebSources* sources, const char* address, KelvaraWebError* error);
    // 0 with the bytes copied in *copied (fewer only where the file ends); -1 on failure.
    int (*readAt)(KelvaraWebFile* file, uint64_t offset, void* destination, size_t count, size_t* copied,
                  KelvaraWebError* error);
    int (*size)(KelvaraWebFile* file, uint64_t* length, KelvaraWebError* error);
    void (*expectReadsBelow)(KelvaraWebFile* file, uint64_t end);
    // The requests made for the file so far, and the bytes they brought.
    void (*counters)(const KelvaraWebFile* file, uint64_t* fetches, uint64_t* bytesFetched);
    int (*close)(KelvaraWebFile* file, KelvaraWebError* error);
    void (*release)(KelvaraWebFile* file);
    // Frees what makeSources made.
    void (*freeSources)(KelvaraWebSources* sources);
    // Hands `visit` the address of each file below an s3://BUCKET/PREFIX address, page by page:
    // 0 when all were handed, 1 where `visit` returned 0 to stop, -1 on failure.
    int (*list)(const KelvaraWebSources* sources, const char* address, int (*visit)(void* context, const char* address),
                void* context, KelvaraWebError* error);
} KelvaraWebFunctions;

// The module's one export, and its layout's number.
#define KELVARA_WEB_MODULE_SYMBOL "kelvara_web_module"
#define KELVARA_WEB_MODULE_ABI 5

#ifdef __cplusplus
}
#endif
