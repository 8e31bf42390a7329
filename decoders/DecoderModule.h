#pragma once

// The boundary of the decoder module, kelvara-decoders.so, which alone links GStreamer,
// libavformat, libavcodec and libapt-pkg. Plain C on both sides: the module may carry a C++
// runtime of its own, so nothing else crosses.
#include <stddef.h>

#include "platform/ModuleTable.h"

#ifdef __cplusplus
extern "C" {
#endif

// One stream as its headers hold it, in the file's byte order.
typedef struct KelvaraDecoderQuestion {
    int kind;                   // KELVARA_DECODER_VIDEO or KELVARA_DECODER_AUDIO
    const unsigned char* strh;  // AVIStreamHeader without its frame rectangle (48 bytes)
    size_t strhSize;
    // Video: BITMAPINFOHEADER (40 bytes). Audio: WAVEFORMATEX and the two bytes after it (20),
    // then, for WAVE_FORMAT_EXTENSIBLE, its channel mask and SubFormat (20 more).
    const unsigned char* strf;
    size_t strfSize;
} KelvaraDecoderQuestion;

enum { KELVARA_DECODER_VIDEO = 1, KELVARA_DECODER_AUDIO = 2 };

// What one family of decoders makes of the stream.
enum {
    KELVARA_FAMILY_UNKNOWN = 0,      // the family does not know the format
    KELVARA_FAMILY_KNOWN = 1,        // it maps the format; its decoders follow (maybe none)
    KELVARA_FAMILY_UNAVAILABLE = 2,  // its libraries could not be started; see the reason
};

typedef struct KelvaraDecoderElement {
    const char* name;      // the factory's name, "avdec_msmpeg4"
    const char* longName;  // its metadata's long name
    const char* plugin;    // the plugin that holds it
    unsigned rank;
} KelvaraDecoderElement;

typedef struct KelvaraDecoderAnswer {
    int raw;  // 1 where the format is uncompressed: no decoder is needed

    int gstreamer;                  // KELVARA_FAMILY_*
    const char* gstreamerReason;    // with UNAVAILABLE
    const char* caps;               // with KNOWN: the stream's caps, as fixed as its headers allow
    const KelvaraDecoderElement* elements;  // installed decoders that accept the caps, best rank first
    size_t elementCount;
    const char* description;        // the missing decoder in words; with KNOWN and no elements
    const char* installerDetail;    // for the desktop's codec installer; with KNOWN and no elements
    const char* const* packages;    // Debian packages whose lists say they decode the caps
    size_t packageCount;
    const char* packagesProblem;    // why no package could be looked up, or null

    int ffmpeg;                     // KELVARA_FAMILY_*
    const char* ffmpegReason;       // with UNAVAILABLE
    const char* codec;              // with KNOWN: libavcodec's name for the codec
    const char* decoder;            // its decoder's name, or null where none is built in
} KelvaraDecoderAnswer;

typedef struct KelvaraDecoderSession KelvaraDecoderSession;

// The desktop codec installer's result codes, as GStreamer gives them.
enum {
    KELVARA_INSTALL_SUCCESS = 0,
    KELVARA_INSTALL_NOT_FOUND = 1,
    KELVARA_INSTALL_ERROR = 2,
    KELVARA_INSTALL_PARTIAL_SUCCESS = 3,
    KELVARA_INSTALL_USER_ABORT = 4,
    KELVARA_INSTALL_CRASHED = 100,
    KELVARA_INSTALL_INVALID = 101,
    KELVARA_INSTALL_STARTED_OK = 200,
    KELVARA_INSTALL_INTERNAL_FAILURE = 201,
    KELVARA_INSTALL_HELPER_MISSING = 202,
    KELVARA_INSTALL_IN_PROGRESS = 203,
};

// Called once with the installer's result, from GLib's default main context (in a Qt program
// on Linux, the GUI thread's event loop).
typedef void (*KelvaraInstallDone)(int result, void* data);

// The module's functions. `open` starts the libraries (GStreamer loads its registry, which it
// may first rebuild) and is called once per process; the session lives until the process
// ends. `ask` may be called from any thread and returns null only where memory ran out; its
// answer stays valid until `release`. `updateRegistry` rescans the plugins after an install.
// `install` hands installer details to the desktop's codec installer (gst_install_plugins_async)
// and returns KELVARA_INSTALL_STARTED_OK, after which `done` follows, or the code of why it could
// not start, after which it does not.
typedef struct KelvaraDecoderTable {
    kelvara_module_header header;
    KelvaraDecoderSession* (*open)(void);
    KelvaraDecoderAnswer* (*ask)(KelvaraDecoderSession* session, const KelvaraDecoderQuestion* question);
    void (*release)(KelvaraDecoderAnswer* answer);
    int (*updateRegistry)(KelvaraDecoderSession* session);
    int (*install)(KelvaraDecoderSession* session, const char* const* details, size_t count, const char* desktopId,
                   KelvaraInstallDone done, void* data);
} KelvaraDecoderTable;

// The module's one export, and its layout's number.
#define KELVARA_DECODER_MODULE_SYMBOL "kelvara_decoder_module"
#define KELVARA_DECODER_MODULE_ABI 2

#ifdef __cplusplus
}
#endif
