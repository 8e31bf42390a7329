#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ExtendedCatalogue.h"
#include "platform/File.h"
#include "reader/AviRecords.h"
#include "reader/StreamInfo.h"

namespace kelvara {

// Reads the header region of one AVI file: the RIFF/AVI/hdrl/avih chain, the main header and
// one stream list per stream. Used for one inspection: Open, ReadMainHeader,
// ReadStreamHeaders, GetStreams, Close.
// The header bytes that filled one stream's record, kept beside it: what the stream header and
// the format chunk said before the record took the few fields it shows.
struct StreamFacts {
    enum class Format { None, Bitmap, Wave };
    Format format = Format::None;  // None: the list had no format chunk
    StreamHeaderRecord streamHeader{};
    VideoFormatRecord bitmapHeader{};  // with Format::Bitmap
    AudioFormatRecord waveFormat{};    // with Format::Wave
    // WAVE_FORMAT_EXTENSIBLE's extension, where the chunk held one whole.
    std::optional<WaveExtensionRecord> waveExtension;
    Catalogue catalogue = Catalogue::None;  // which table named the compression
};

// The format tag in WAVE_FORMAT_EXTENSIBLE's SubFormat GUID, where the GUID is a KSDATAFORMAT
// one (a tag followed by the fixed 12 bytes); none for a vendor's own GUID.
std::optional<std::uint16_t> SubFormatTag(const WaveExtensionRecord& extension);

class AviHeaderReader : public platform::File {
public:
    AviHeaderReader() = default;
    ~AviHeaderReader() override;

    bool Open(const char* fileName, std::uint32_t openFlags,
              platform::FileException* error = nullptr) override;
    void Close() override;

    // True when the whole identifier chain matched; the position is then the end of "avih".
    bool ReadMainHeader();

    // Walks one stream list per stream counted by the main header; false when a list is
    // missing or damaged, or the count cannot be a stream count.
    bool ReadStreamHeaders();

    // Lends the records (none for a count of 0) until Close; `count` is the header's figure.
    const StreamInfo* GetStreams(std::int32_t& count) const;

    // Why ReadMainHeader or ReadStreamHeaders last returned false: where the walk stopped and
    // what stood there, e.g. `no hdrl list at byte 12 (found "JUNK")`. Empty otherwise.
    const std::string& StopReason() const { return stopReason; }

    // What the walk read besides the records, until Close: the main header, the RIFF chunk's
    // size, and one StreamFacts per walked stream list, in the records' order.
    const MainHeaderRecord& MainHeader() const { return mainHeader; }
    std::uint32_t RiffSize() const { return riffSize; }
    // The "hdrl" list's size as the file gives it; the list's type begins at offset 20.
    std::uint32_t HeaderListSize() const { return headerListSize; }
    const std::vector<StreamFacts>& Facts() const { return facts; }

    // Running time as "H:MM:SS", or "Unknown" when it has no such form within nine characters.
    static void FormatDuration(const StreamHeaderRecord& header, char (&durationText)[10]);
    // The whole seconds that running time shows, dwLength x dwScale / dwRate rounded down;
    // none where it reads "Unknown" (a rate or scale of 0, or 1000 hours and more).
    static std::optional<std::uint64_t> RunningSeconds(const StreamHeaderRecord& header);

private:
    struct FreeDeleter {
        void operator()(StreamInfo* records) const noexcept { std::free(records); }
    };

    bool ReadStreamList(std::int32_t index);
    void AppendZeroRecord();
    bool NoteIdentifierAt(std::uint64_t position);
    bool Stop(std::string reason);  // keeps the reason; returns false

    MainHeaderRecord mainHeader{};
    std::uint32_t riffSize = 0;
    std::uint32_t headerListSize = 0;
    std::vector<StreamFacts> facts;
    std::string stopReason;
    // Grown as lists are actually walked, so a count that the file cannot back costs nothing.
    std::unique_ptr<StreamInfo, FreeDeleter> streams;
    std::size_t streamsWalked = 0;
    std::size_t streamsCapacity = 0;

    // Where the last identifier that delivered bytes was read. Every such read must lie
    // beyond the one before, which bounds a walk by the file's size whatever its sizes say.
    std::uint64_t lastIdentifierAt = 0;
    bool anyIdentifierRead = false;
};

}  // namespace kelvara
