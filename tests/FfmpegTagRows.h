#pragma once

#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavformat/avformat.h>
}

namespace kelvara::testing {

// libavformat's layout of a tag table row, which its headers keep opaque. Callers check each row
// read against av_codec_get_id, so a changed layout fails rather than passes.
struct TagRow {
    AVCodecID id;
    unsigned int tag;
};

// Every row of a table, in FFmpeg's order, up to its AV_CODEC_ID_NONE end.
inline std::vector<TagRow> Rows(const AVCodecTag* table) {
    std::vector<TagRow> rows;
    for (const auto* row = reinterpret_cast<const TagRow*>(table); row->id != AV_CODEC_ID_NONE; ++row) rows.push_back(*row);
    return rows;
}

}  // namespace kelvara::testing
