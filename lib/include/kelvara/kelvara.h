/* libkelvara: what is inside an AVI file, read from its RIFF headers.
 *
 * One call inspects one file and returns an inspection: its outcome, the outcome's message,
 * the plain-text report and one JSON object, exactly as kelvara-report gives them for that
 * file. The library keeps no state between calls and needs no set-up: any number of
 * inspections may run at once on different threads. Nothing is ever written, and a path is
 * looked at before it is opened, so that a device or a FIFO is never opened.
 *
 * Link with `pkg-config --cflags --libs kelvara`, or in CMake with find_package(Kelvara) and
 * the target Kelvara::kelvara. The manual page is kelvara(3).
 */
#ifndef KELVARA_KELVARA_H
#define KELVARA_KELVARA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An inspection's outcome; the values are kelvara-report's exit statuses for one file. */
typedef enum kelvara_outcome {
    KELVARA_OK = 0,          /* the report was made */
    KELVARA_CANT_OPEN = 1,   /* no such file, no permission, not a regular file, ... */
    KELVARA_NOT_AVI = 2,     /* the RIFF AVI header chain is not there */
    KELVARA_CORRUPTED = 3,   /* a stream list is missing or damaged */
    KELVARA_READ_ERROR = 4   /* the bytes could not be read, or a reader failed or lied */
} kelvara_outcome;

/* Flags for the kelvara_inspect_* functions. */
enum {
    KELVARA_FACTS = 1u << 0  /* the JSON holds the header facts and findings too */
};

/* Bytes from anywhere: an archive member, object storage, memory.
 *
 * read_at copies up to `length` bytes from `offset` into `buffer` and returns how many it
 * copied: fewer only at the end (offset + result == size), 0 at or past `size`, and -1 on an
 * error. A reader that returns -1, more than `length`, or ends before `size` makes the
 * inspection KELVARA_READ_ERROR. The library calls read_at only during the kelvara_inspect_reader
 * call, from the calling thread, and never keeps the reader. */
typedef struct kelvara_reader {
    void *user;      /* handed to read_at as it is */
    uint64_t size;   /* the file's length in bytes */
    int64_t (*read_at)(void *user, uint64_t offset, void *buffer, size_t length);
} kelvara_reader;

/* The result of one inspection; opaque. Free it with kelvara_free. */
typedef struct kelvara_inspection kelvara_inspection;

/* Inspects the file at `path` (a local path as the system takes it, any bytes but NUL).
 * Returns NULL only when memory runs out; every outcome of the file itself is in the result. */
kelvara_inspection *kelvara_inspect_path(const char *path, unsigned flags);

/* Inspects `size` bytes at `data`, which need to stay valid only during the call. `data` may be
 * NULL when `size` is 0. The JSON's "path" is "". */
kelvara_inspection *kelvara_inspect_memory(const void *data, size_t size, unsigned flags);

/* Inspects the bytes that `reader` gives. A NULL reader or a NULL read_at is KELVARA_CANT_OPEN.
 * The JSON's "path" is "". */
kelvara_inspection *kelvara_inspect_reader(const kelvara_reader *reader, unsigned flags);

/* The outcome. */
kelvara_outcome kelvara_outcome_of(const kelvara_inspection *inspection);

/* The outcome's message, such as "The file isn't the AVI file!"; NULL for KELVARA_OK. */
const char *kelvara_message(const kelvara_inspection *inspection);

/* What lies behind the message: the system's words for a failed open, or the read error;
 * NULL when there is nothing more to say. */
const char *kelvara_reason(const kelvara_inspection *inspection);

/* The plain-text report, as kelvara-report prints it for one file without colour (UTF-8 in
 * the report's own bytes); NULL unless KELVARA_OK. */
const char *kelvara_report_text(const kelvara_inspection *inspection);

/* One JSON object, UTF-8, with its closing newline, laid out at the first call (so NULL if
 * memory runs out then). With KELVARA_FACTS it is byte for byte
 * what kelvara-report --json prints for this one path: on KELVARA_OK with the stream entries,
 * the header facts and the findings. Without the flag it holds the path and the outcome
 * ("path", "outcome", "code", "status", "reason") only. */
const char *kelvara_json(const kelvara_inspection *inspection);

/* Frees the inspection and every string it lent; NULL is allowed. */
void kelvara_free(kelvara_inspection *inspection);

/* The library's version, such as "1.0.0.0". */
const char *kelvara_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KELVARA_KELVARA_H */
