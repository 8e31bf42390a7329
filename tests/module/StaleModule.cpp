// A module as an older or foreign build would leave it: tables whose headers differ from this
// program's in one way or in all, for the loader to refuse. Never called: the loader reads only
// the header of a table it refuses.
#include "decoders/DecoderModule.h"
#include "decoders/FfmpegModule.h"
#include "platform/WebModuleTable.h"

#define EXPORTED extern "C" __attribute__((visibility("default")))

// The real modules' names, built for an older version.
EXPORTED const kelvara_module_header kelvara_web_module = {KELVARA_WEB_MODULE_ABI, sizeof(KelvaraWebFunctions), "1.0.0"};
EXPORTED const kelvara_module_header kelvara_decoder_module = {KELVARA_DECODER_MODULE_ABI, sizeof(KelvaraDecoderTable),
                                                               "1.0.0"};
EXPORTED const kelvara_module_header kelvara_ffmpeg_module = {KELVARA_FFMPEG_MODULE_ABI, sizeof(KelvaraFfmpegTable),
                                                              "1.0.0"};

// This version's web table, with one thing changed, or all.
EXPORTED const kelvara_module_header kelvara_test_abi = {KELVARA_WEB_MODULE_ABI + 1, sizeof(KelvaraWebFunctions),
                                                         KELVARA_VERSION};
EXPORTED const kelvara_module_header kelvara_test_size = {KELVARA_WEB_MODULE_ABI, sizeof(KelvaraWebFunctions) - 8,
                                                          KELVARA_VERSION};
EXPORTED const kelvara_module_header kelvara_test_all = {KELVARA_WEB_MODULE_ABI + 1, sizeof(KelvaraWebFunctions) + 8,
                                                         nullptr};
