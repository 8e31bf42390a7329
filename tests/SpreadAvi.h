/*
 * Writes an AVI whose header list holds `lists` video stream lists, each followed by a JUNK chunk
 * whose `gap`-byte payload is skipped over by seeking rather than written. Reaching every stream
 * list then takes reads spaced `gap` bytes apart. The RIFF and hdrl sizes are patched in last,
 * once the end offset is known.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "samples/AviBuilder.h"

namespace kelvara::testing {

// `lists` video stream lists, each behind a JUNK chunk of `gap` bytes: a walk over the header
// list needs bytes `gap` apart, each in a request of its own.
inline void WriteSpreadAvi(const std::filesystem::path& path, std::uint32_t lists, std::uint32_t gap) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint8_t> chain = samples::HeaderChain(lists, 320, 240);
    out.write(reinterpret_cast<const char*>(chain.data()), static_cast<std::streamsize>(chain.size()));
    std::uint64_t at = chain.size();
    for (std::uint32_t i = 0; i < lists; ++i) {
        samples::StreamLayout stream = samples::VideoStream("XVID", 25, 1, 250);
        std::vector<std::uint8_t> list = samples::StreamList(stream);
        samples::ByteWriter junk;
        junk.Id("JUNK").U32(gap);
        list.insert(list.end(), junk.bytes().begin(), junk.bytes().end());
        // The list's own size counts its bytes after the 8-byte id and size, plus the JUNK payload
        // that is never written, so a reader that follows the size lands on the next list.
        const std::uint32_t listSize = static_cast<std::uint32_t>(list.size() - 8 + gap);
        for (int b = 0; b < 4; ++b) list[4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(listSize >> (8 * b));
        out.seekp(static_cast<std::streamoff>(at));
        out.write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
        // Advances past the seeked-over JUNK payload, leaving a hole that reads as zeros.
        at += list.size() + gap;
    }
    // The hdrl list's header sits at offset 12, so its data starts at 20; the RIFF size likewise
    // leaves out its own 8-byte header.
    const std::uint32_t hdrlSize = static_cast<std::uint32_t>(at - 20);
    const std::uint32_t riffSize = static_cast<std::uint32_t>(at - 8);
    const char sizes[] = {static_cast<char>(riffSize), static_cast<char>(riffSize >> 8),
                          static_cast<char>(riffSize >> 16), static_cast<char>(riffSize >> 24)};
    out.seekp(4);
    out.write(sizes, 4);
    const char list[] = {static_cast<char>(hdrlSize), static_cast<char>(hdrlSize >> 8),
                         static_cast<char>(hdrlSize >> 16), static_cast<char>(hdrlSize >> 24)};
    out.seekp(16);
    out.write(list, 4);
    // Writes one byte at the very end so that the last gap is part of the file's length.
    out.seekp(static_cast<std::streamoff>(at - 1));
    out.put('\0');
}

}  // namespace kelvara::testing
