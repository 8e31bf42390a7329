#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/AviHeaderReader.h"
#include "reader/AviRecords.h"
#include "reader/StreamInfo.h"

// What Kelvara knows about one AVI file from its headers: the records of the report, the header
// bytes behind them, and what the depth walk read beyond them. Filled by FactsCollector.
namespace kelvara::facts {

// VIDEO_PROP_HEADER, the payload of "vprp", without its field descriptions.
inline constexpr std::size_t kVideoPropertiesBytes = 36;
inline constexpr std::size_t kVideoFormatToken = 0, kVideoStandard = 4, kDwVerticalRefreshRate = 8,
                             kDwFrameAspectRatio = 20, kDwFrameWidthInPixels = 24, kDwFrameHeightInLines = 28,
                             kNbFieldPerFrame = 32;
using VideoPropertiesRecord = Record<kVideoPropertiesBytes>;

// What one "strl" list held besides "strh" and "strf".
struct StreamDepth {
    std::optional<std::string> name;                    // "strn", up to its NUL
    std::optional<std::uint32_t> superIndexEntries;     // "indx" of type AVI_INDEX_OF_INDEXES: nEntriesInUse
    std::optional<VideoPropertiesRecord> videoProperties;  // "vprp"
    std::optional<std::uint32_t> strdSize;              // "strd": only its size
};

// A text tag of "LIST INFO", or the top-level "IDIT", under the file's own four-letter id.
struct InfoTag {
    std::string id;
    std::string text;
};

// How the chain of RIFF chunks (the first "AVI " and any "AVIX" after it) meets the file's end.
enum class ChainEnd {
    NotWalked,     // a read failed or the budget ran out before the end
    AtFileEnd,     // the last RIFF ends exactly where the file does
    PastFileEnd,   // a RIFF's size runs past the end of the file
    ShortOfFileEnd // something that is no "RIFF" "AVIX" follows the last RIFF
};

struct DepthFacts {
    std::optional<std::uint32_t> dmlhTotalFrames;  // "LIST odml" "dmlh": dwTotalFrames
    std::uint32_t riffSegments = 0;                // RIFF chunks counted, the first included
    ChainEnd chainEnd = ChainEnd::NotWalked;
    std::uint64_t lastRiffEnd = 0;                 // where the last counted RIFF ends
    bool moviFound = false;
    std::optional<bool> idx1;                      // none when its place could not be read
    std::optional<std::uint32_t> idx1Entries;
    std::vector<InfoTag> info;                     // in file order; IDIT where the file has one
    std::vector<StreamDepth> streams;              // one per "strl", in file order
    std::uint64_t systemReads = 0;                 // what the walk asked of the system
    std::uint64_t bytesFetched = 0;
    bool budgetSpent = false;                      // some fact stayed unread for the byte budget
    bool readFailed = false;                       // a read failed; the facts after it are absent
    bool cut = false;                              // the file ends before a place the walk went to read
};

// One stream: the report's record, the header bytes behind it, and what its strl held besides.
struct FileStream {
    StreamInfo record;
    StreamFacts headers;
    std::optional<StreamDepth> depth;  // none where the depth walk did not reach its strl
};

// Everything about one successfully read file.
struct FileFacts {
    std::int32_t count = 0;            // the main header's stream count
    std::vector<FileStream> streams;   // one per walked record, in file order
    std::optional<std::string> time;   // the report's running time, if there is a time stream
    MainHeaderRecord mainHeader{};
    std::uint32_t riffSize = 0;
    std::uint64_t fileLength = 0;
    DepthFacts depth;                  // its `streams` go to the records once the walk is done
};

// A record's text field, up to its NUL or, were there none, its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}

}  // namespace kelvara::facts
