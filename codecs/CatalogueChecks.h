#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/AudioFormatTable.h"
#include "codecs/VideoCodecTable.h"

// Compile-time checks over the catalogue tables: a row that does not fit its field, a row
// without a name, or a code listed twice (the second row would never be reached) fails the build.
namespace kelvara::catalogue_checks {

constexpr bool TextFits(const char (&text)[kCatalogueTextBytes]) {
    for (char c : text) {
        if (c == '\0') return true;
    }
    return false;
}

constexpr bool RowTextsFit(const char (&name)[kCatalogueTextBytes], const char (&company)[kCatalogueTextBytes]) {
    return name[0] != '\0' && TextFits(name) && TextFits(company);
}

constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Keys compare as the lookup does: case folded, a NUL ends the text.
constexpr bool SameKey(const char (&a)[5], const char (&b)[5]) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (a[i] == '\0' || b[i] == '\0') return a[i] == b[i];
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// `rows` excludes the sentinel, which must follow them.
template <std::size_t N>
constexpr bool VideoRowsFit(const VideoCodecEntry (&table)[N], std::size_t rows) {
    if (rows + 1 != N || table[rows].fourCC[0] != '-') return false;
    for (std::size_t i = 0; i < rows; ++i) {
        const VideoCodecEntry& row = table[i];
        // An empty key is the original's "Uncompressed" row; a leading '-' would end the table early.
        if (row.fourCC[0] == '\0' || row.fourCC[0] == '-' || row.fourCC[4] != '\0') return false;
        if (!RowTextsFit(row.name, row.company)) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool NoVideoCodeTwice(const VideoCodecEntry (&table)[N], std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = i + 1; j < rows; ++j) {
            if (SameKey(table[i].fourCC, table[j].fourCC)) return false;
        }
    }
    return true;
}

template <std::size_t N>
constexpr bool AudioRowsFit(const AudioFormatEntry (&table)[N], std::size_t rows) {
    if (rows + 1 != N || table[rows].formatTag >= 0) return false;
    for (std::size_t i = 0; i < rows; ++i) {
        const AudioFormatEntry& row = table[i];
        if (row.formatTag < 0 || row.formatTag > 0xFFFF || !RowTextsFit(row.name, row.company)) return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool NoAudioTagTwice(const AudioFormatEntry (&table)[N], std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = i + 1; j < rows; ++j) {
            if (table[i].formatTag == table[j].formatTag) return false;
        }
    }
    return true;
}

}  // namespace kelvara::catalogue_checks
