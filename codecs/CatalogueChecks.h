#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codecs/AudioFormatTable.h"
#include "codecs/ExtendedCatalogue.h"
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

// Our own rows compare all four bytes, case folded: FFmpeg's numeric codes (1, 0x10000001) hold
// NULs inside and would otherwise match one another.
constexpr bool SameExtendedKey(const char (&key)[5], const std::uint8_t* code) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (FoldAscii(key[i]) != FoldAscii(static_cast<char>(code[i]))) return false;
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

// The four bytes case folded, as one number, so that equal keys are equal numbers.
constexpr std::uint32_t FoldedKey(const char (&key)[5]) {
    std::uint32_t folded = 0;
    for (std::size_t i = 0; i < 4; ++i) folded = folded << 8 | static_cast<std::uint8_t>(FoldAscii(key[i]));
    return folded;
}

// Sorted, then neighbours compared: comparing every pair of several hundred rows passes the
// compilers' limits on compile-time work.
template <std::size_t N>
constexpr bool NoVideoCodeTwice(const VideoCodecEntry (&table)[N], std::size_t rows) {
    std::array<std::uint32_t, N> keys{};
    for (std::size_t i = 0; i < rows; ++i) keys[i] = FoldedKey(table[i].fourCC);
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(rows));
    for (std::size_t i = 1; i < rows; ++i) {
        if (keys[i] == keys[i - 1]) return false;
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

// The vendor SubFormat rows: an id that fits and ends, texts that fit, no id twice, an empty id last.
template <std::size_t N>
constexpr bool SubFormatRowsFit(const SubFormatEntry (&table)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const SubFormatEntry& row = table[i];
        if (row.formatId[0] == '\0' || row.formatId[sizeof row.formatId - 1] != '\0') return false;
        if (!RowTextsFit(row.name, row.company)) return false;
        for (std::size_t j = i + 1; j + 1 < N; ++j) {
            if (std::string_view(row.formatId) == std::string_view(table[j].formatId)) return false;
        }
    }
    return table[N - 1].formatId[0] == '\0';
}

}  // namespace kelvara::catalogue_checks
