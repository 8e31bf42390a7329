#pragma once

#include <cstring>

#include "codecs/AudioFormatTable.h"

namespace kelvara {

// Copies a catalogue text up to and including its NUL; table texts always fit in
// kCatalogueTextBytes, so any destination of that size is safe.
inline void CopyCatalogueText(char* destination, const char (&source)[kCatalogueTextBytes]) {
    std::memcpy(destination, source, ::strnlen(source, kCatalogueTextBytes - 1) + 1);
}

}  // namespace kelvara
