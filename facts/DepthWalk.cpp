#include "facts/DepthWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/FileException.h"
#include "reader/FourCC.h"

namespace kelvara::facts {

namespace {

constexpr FourCC kOdmlId = FourCC::FromText("odml");
constexpr FourCC kDmlhId = FourCC::FromText("dmlh");
constexpr FourCC kIndxId = FourCC::FromText("indx");
constexpr FourCC kVprpId = FourCC::FromText("vprp");
constexpr FourCC kStrdId = FourCC::FromText("strd");
constexpr FourCC kInfoId = FourCC::FromText("INFO");
constexpr FourCC kIditId = FourCC::FromText("IDIT");
constexpr FourCC kMoviId = FourCC::FromText("movi");
constexpr FourCC kIdx1Id = FourCC::FromText("idx1");
constexpr FourCC kAvixId = FourCC::FromText("AVIX");

constexpr std::uint8_t kAviIndexOfIndexes = 0x00;
constexpr std::uint64_t kIndexEntryBytes = 16;       // AVIINDEXENTRY
constexpr std::uint64_t kSuperIndexHeaderBytes = 24;  // AVISUPERINDEX before its entries
constexpr std::uint64_t kSuperIndexEntryBytes = 16;


FourCC IdAt(const std::uint8_t* bytes) { return FourCC{{bytes[0], bytes[1], bytes[2], bytes[3]}}; }

// A chunk's end with RIFF's pad byte after an odd size.
std::uint64_t PaddedEnd(std::uint64_t payloadAt, std::uint32_t size) {
    return payloadAt + size + (size & 1u);
}


// A text chunk up to its first NUL; `trimSpaces` also drops the spaces a writer padded it with.
std::string TextOf(const std::vector<std::uint8_t>& bytes, bool trimSpaces) {
    std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
    if (trimSpaces) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

// Reads for the walk, within the byte budget, never throwing; remembers the last range it
// read beyond the file class's block, so that a read ahead serves the chunk header after it.
class Source {
public:
    Source(AviHeaderReader& file, DepthFacts& facts)
        : file_(file), facts_(facts), length_(file.GetLength()), readsBefore_(file.SourceFetches()),
          bytesBefore_(file.BytesSourceReceived()) {}
    ~Source() {
        facts_.systemReads = file_.SourceFetches() - readsBefore_;
        facts_.bytesFetched = file_.BytesSourceReceived() - bytesBefore_;
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::uint64_t Length() const { return length_; }

    // Exactly `count` bytes at `at` into `out`; false where they lie past the file's end, would
    // spend past the budget, or the system failed (which ends every later read too).
    bool Read(std::uint64_t at, std::uint32_t count, std::uint8_t* out) {
        if (!Fits(at, count)) return false;
        if (at >= keptAt_ && at - keptAt_ + count <= kept_.size()) {
            std::memcpy(out, kept_.data() + (at - keptAt_), count);
            return true;
        }
        return ReadFromFile(at, count, out);
    }

    // Reads [at, at + count) and keeps it for later reads; false as Read.
    bool ReadAndKeep(std::uint64_t at, std::uint32_t count) {
        if (!Fits(at, count)) return false;
        std::vector<std::uint8_t> bytes(count);
        if (count != 0 && !Read(at, count, bytes.data())) return false;
        kept_ = std::move(bytes);
        keptAt_ = at;
        return true;
    }
    const std::vector<std::uint8_t>& Kept() const { return kept_; }

    // What lies between `at` and `end`, at most `limit` bytes of it, as far as the file goes.
    std::uint32_t Available(std::uint64_t at, std::uint64_t end, std::uint32_t limit) const {
        const std::uint64_t stop = std::min(end, length_);
        return at >= stop ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(stop - at, limit));
    }

private:
    // Bytes past the end of the file mean that it ends before what its headers describe.
    bool Fits(std::uint64_t at, std::uint32_t count) {
        if (facts_.readFailed) return false;
        if (at <= length_ && count <= length_ - at) return true;
        facts_.cut = true;
        return false;
    }

    bool ReadFromFile(std::uint64_t at, std::uint32_t count, std::uint8_t* out) {
        if (file_.BytesTakenFromSource() + file_.FetchCost(at, count) > kHeaderByteBudget) {
            facts_.budgetSpent = true;
            return false;
        }
        try {
            const std::uint64_t position = file_.GetPosition();
            file_.Seek(static_cast<std::int64_t>(at) - static_cast<std::int64_t>(position),
                       AviHeaderReader::SeekPosition::current);
            if (file_.Read(out, count) == count) return true;
        } catch (const platform::FileException& error) {
            // A server file's own budget: what stays unread was left for the budget, not lost.
            if (error.budgetSpent()) {
                facts_.budgetSpent = true;
                return false;
            }
        }
        // The file changed under us or the system failed: trust nothing after this.
        facts_.readFailed = true;
        return false;
    }

    AviHeaderReader& file_;
    DepthFacts& facts_;
    std::uint64_t length_;
    std::uint64_t readsBefore_;
    std::uint64_t bytesBefore_;
    std::vector<std::uint8_t> kept_;
    std::uint64_t keptAt_ = 0;
};

struct ChunkHeader {
    FourCC id;
    std::uint32_t size = 0;
    std::uint64_t payloadAt = 0;
    std::uint64_t end = 0;  // padded
};

class Walk {
public:
    Walk(AviHeaderReader& reader, DepthFacts& facts) : reader_(reader), facts_(facts), source_(reader, facts) {}

    void Run() {
        const std::uint64_t headerListEnd = std::uint64_t{20} + reader_.HeaderListSize();
        WalkHeaderList(24, headerListEnd);  // from "avih", just after the list's type
        const std::uint64_t riffEnd = PaddedEnd(8, reader_.RiffSize());
        const std::uint64_t afterHeaderList = PaddedEnd(20, reader_.HeaderListSize());
        if (const auto movi = FindMovi(afterHeaderList, riffEnd)) {
            facts_.moviFound = true;
            ReadIdx1(movi->end, riffEnd);
        } else if (moviAbsent_) {
            facts_.idx1 = false;  // no movi list, so no index after one
        }
        WalkRiffChain(riffEnd);
    }

private:
    // The chunk header at `at` inside a list that ends at `end`; none past either end.
    std::optional<ChunkHeader> HeaderAt(std::uint64_t at, std::uint64_t end) {
        std::array<std::uint8_t, 8> bytes{};
        if (at > end || end - at < bytes.size() || !source_.Read(at, bytes.size(), bytes.data())) {
            return std::nullopt;
        }
        ChunkHeader header;
        header.id = IdAt(bytes.data());
        header.size = ReadLe32(bytes.data() + 4);
        header.payloadAt = at + 8;
        header.end = PaddedEnd(header.payloadAt, header.size);
        return header;
    }

    std::optional<FourCC> ListTypeOf(const ChunkHeader& header) {
        std::array<std::uint8_t, 4> type{};
        if (header.size < 4 || !source_.Read(header.payloadAt, 4, type.data())) return std::nullopt;
        return IdAt(type.data());
    }

    // The chunk's payload, at most `limit` bytes; none when it runs past its list or the file.
    std::optional<std::vector<std::uint8_t>> Payload(const ChunkHeader& header, std::uint64_t listEnd,
                                                     std::uint32_t limit) {
        if (header.payloadAt + header.size > listEnd) return std::nullopt;
        const std::uint32_t count = std::min(header.size, limit);
        std::vector<std::uint8_t> bytes(count);
        if (count != 0 && !source_.Read(header.payloadAt, count, bytes.data())) return std::nullopt;
        return bytes;
    }

    void WalkHeaderList(std::uint64_t at, std::uint64_t end) {
        while (const auto chunk = HeaderAt(at, end)) {
            if (chunk->id.MatchesIgnoringCase(kListId)) {
                const auto type = ListTypeOf(*chunk);
                const std::uint64_t listEnd = std::min(chunk->payloadAt + chunk->size, end);
                if (type && type->MatchesIgnoringCase(kStrlId)) {
                    facts_.streams.push_back(WalkStreamList(chunk->payloadAt + 4, listEnd));
                } else if (type && type->MatchesIgnoringCase(kOdmlId)) {
                    WalkOdml(chunk->payloadAt + 4, listEnd);
                }
            } else if (chunk->id == kIditId) {
                AddText(*chunk, end, false);
            }
            at = chunk->end;
        }
    }

    StreamDepth WalkStreamList(std::uint64_t at, std::uint64_t end) {
        StreamDepth stream;
        while (const auto chunk = HeaderAt(at, end)) {
            if (chunk->id.MatchesIgnoringCase(kStrnId)) {
                if (const auto bytes = Payload(*chunk, end, kMaxTextBytes)) stream.name = TextOf(*bytes, false);
            } else if (chunk->id == kIndxId) {
                stream.superIndexEntries = SuperIndexEntries(*chunk, end);
            } else if (chunk->id == kVprpId) {
                if (chunk->size >= kVideoPropertiesBytes) {
                    if (const auto bytes = Payload(*chunk, end, kVideoPropertiesBytes)) {
                        VideoPropertiesRecord record{};
                        std::copy(bytes->begin(), bytes->end(), record.begin());
                        stream.videoProperties = record;
                    }
                }
            } else if (chunk->id == kStrdId) {
                if (chunk->payloadAt + chunk->size <= end) stream.strdSize = chunk->size;
            }
            at = chunk->end;
        }
        return stream;
    }

    // AVISUPERINDEX: wLongsPerEntry, bIndexSubType, bIndexType, nEntriesInUse, dwChunkId, then
    // its entries. Only an index of indexes whose entries fit in the chunk counts.
    std::optional<std::uint32_t> SuperIndexEntries(const ChunkHeader& chunk, std::uint64_t end) {
        if (chunk.size < kSuperIndexHeaderBytes) return std::nullopt;
        const auto bytes = Payload(chunk, end, 8);
        if (!bytes) return std::nullopt;
        const unsigned longsPerEntry = (*bytes)[0] | (*bytes)[1] << 8;
        const std::uint32_t entries = ReadLe32(bytes->data() + 4);
        if (longsPerEntry != 4 || (*bytes)[3] != kAviIndexOfIndexes ||
            entries > (chunk.size - kSuperIndexHeaderBytes) / kSuperIndexEntryBytes) {
            return std::nullopt;
        }
        return entries;
    }

    void WalkOdml(std::uint64_t at, std::uint64_t end) {
        while (const auto chunk = HeaderAt(at, end)) {
            if (chunk->id == kDmlhId && chunk->size >= 4) {
                if (const auto bytes = Payload(*chunk, end, 4)) facts_.dmlhTotalFrames = ReadLe32(bytes->data());
            }
            at = chunk->end;
        }
    }

    void AddText(const ChunkHeader& chunk, std::uint64_t end, bool trimSpaces) {
        if (const auto bytes = Payload(chunk, end, kMaxTextBytes)) {
            facts_.info.push_back({FourCCText(chunk.id.bytes.data()), TextOf(*bytes, trimSpaces)});
        }
    }

    // The top level from the end of "hdrl" to "LIST movi": INFO and IDIT are read, anything
    // else (JUNK, a camera's vendor lists) passed over by its size.
    std::optional<ChunkHeader> FindMovi(std::uint64_t at, std::uint64_t riffEnd) {
        for (std::uint32_t seen = 0; seen < kMaxTopLevelChunks; ++seen) {
            // The list type comes with the header, so a list costs one read to recognise.
            std::array<std::uint8_t, 12> bytes{};
            if (at > riffEnd) return std::nullopt;  // a chunk runs past the RIFF: what it hides is unknown
            if (riffEnd - at < 8) {
                moviAbsent_ = true;  // the RIFF ends without one
                return std::nullopt;
            }
            const bool withType = riffEnd - at >= 12 && at <= source_.Length() && source_.Length() - at >= 12 &&
                                  source_.Read(at, 12, bytes.data());
            if (!withType && !source_.Read(at, 8, bytes.data())) return std::nullopt;
            ChunkHeader chunk;
            chunk.id = IdAt(bytes.data());
            chunk.size = ReadLe32(bytes.data() + 4);
            chunk.payloadAt = at + 8;
            chunk.end = PaddedEnd(chunk.payloadAt, chunk.size);
            if (withType && chunk.size >= 4 && chunk.id.MatchesIgnoringCase(kListId)) {
                const FourCC type = IdAt(bytes.data() + 8);
                if (type.MatchesIgnoringCase(kMoviId)) return chunk;
                if (type == kInfoId) WalkInfo(chunk, riffEnd);
            } else if (chunk.id == kIditId) {
                AddText(chunk, riffEnd, false);
            }
            at = chunk.end;
        }
        return std::nullopt;
    }

    // One read brings the whole list and the header of the chunk after it, which is where the
    // walk goes next.
    void WalkInfo(const ChunkHeader& list, std::uint64_t riffEnd) {
        const std::uint64_t end = std::min(list.payloadAt + list.size, riffEnd);
        const std::uint64_t from = list.payloadAt + 4;
        const std::uint32_t wanted = source_.Available(from, std::min(list.end + 12, riffEnd), 4 * kMaxTextBytes);
        if (!source_.ReadAndKeep(from, wanted)) {
            source_.ReadAndKeep(from, source_.Available(from, end, 4 * kMaxTextBytes));
        }
        std::uint64_t at = from;
        while (const auto chunk = HeaderAt(at, end)) {
            AddText(*chunk, end, true);
            at = chunk->end;
        }
    }

    void ReadIdx1(std::uint64_t at, std::uint64_t riffEnd) {
        const std::uint64_t length = source_.Length();
        if (at > length) {
            facts_.cut = true;  // inside movi: whether an index followed is unknown
            return;
        }
        if (at > riffEnd || riffEnd - at < 8) {
            facts_.idx1 = false;  // nothing follows the movi list in this RIFF
            return;
        }
        if (length - at < 8) {
            facts_.cut = true;  // the RIFF goes on where the file has ended
            return;
        }
        std::array<std::uint8_t, 8> bytes{};
        if (!source_.Read(at, bytes.size(), bytes.data())) return;
        facts_.idx1 = IdAt(bytes.data()) == kIdx1Id;
        if (*facts_.idx1) facts_.idx1Entries = static_cast<std::uint32_t>(ReadLe32(bytes.data() + 4) / kIndexEntryBytes);
    }

    // One 12-byte read per "RIFF" size "AVIX", at the offsets the sizes give.
    void WalkRiffChain(std::uint64_t at) {
        const std::uint64_t length = source_.Length();
        facts_.riffSegments = 1;
        facts_.lastRiffEnd = at;
        while (true) {
            if (at == length) {
                facts_.chainEnd = ChainEnd::AtFileEnd;
                return;
            }
            if (at > length) {
                facts_.chainEnd = ChainEnd::PastFileEnd;
                return;
            }
            if (facts_.riffSegments >= kMaxRiffSegments) return;
            std::array<std::uint8_t, 12> bytes{};
            if (length - at < bytes.size()) {
                facts_.chainEnd = ChainEnd::ShortOfFileEnd;
                return;
            }
            if (!source_.Read(at, bytes.size(), bytes.data())) return;
            if (!IdAt(bytes.data()).MatchesIgnoringCase(kRiffId) || !IdAt(bytes.data() + 8).MatchesIgnoringCase(kAvixId)) {
                facts_.chainEnd = ChainEnd::ShortOfFileEnd;
                return;
            }
            ++facts_.riffSegments;
            at = PaddedEnd(at + 8, ReadLe32(bytes.data() + 4));
            facts_.lastRiffEnd = at;
        }
    }

    AviHeaderReader& reader_;
    DepthFacts& facts_;
    Source source_;
    bool moviAbsent_ = false;  // the top level was walked to the RIFF's end without finding movi
};

}  // namespace

DepthFacts WalkDepth(AviHeaderReader& reader) {
    DepthFacts facts;
    try {
        Walk walk(reader, facts);
        walk.Run();
    } catch (const platform::FileException&) {
        facts.readFailed = true;  // the file's length could not be had
    }
    return facts;
}

}  // namespace kelvara::facts
