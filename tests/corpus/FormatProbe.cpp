// Prints each stream's format id as "index,id" (the id empty where there is none), in the form
// `ffprobe -show_entries stream=index,codec_name -of csv=p=0` prints, for the corpus check, and
// ",handler-differs" after it where that finding fires.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "codecs/FormatIdentity.h"
#include "reader/AviHeaderReader.h"

namespace {

std::string_view StreamFormat(const kelvara::StreamFacts& facts) {
    using namespace kelvara;
    const std::uint32_t type = ReadLe32<kFccType>(facts.streamHeader);
    if (facts.format == StreamFacts::Format::Bitmap) {
        const auto format = VideoFormat(ReadLe32<kBiCompression>(facts.bitmapHeader),
                                        ReadLe32<kFccHandler>(facts.streamHeader));
        return format ? format->id : std::string_view{};
    }
    if (facts.format != StreamFacts::Format::Wave || type != FourCCValue("auds")) return {};
    const std::uint16_t tag = ReadLe16<kWFormatTag>(facts.waveFormat);
    std::uint16_t bits = ReadLe16<kWBitsPerSample>(facts.waveFormat);
    const std::uint8_t* guid = nullptr;
    if (facts.waveExtension) {
        // WAVE_FORMAT_EXTENSIBLE: the valid bits (the two bytes after cbSize) decide where given.
        const std::uint16_t validBits = ReadLe16(facts.waveFormat.data() + kCbSize + 2);
        if (validBits != 0) bits = validBits;
        guid = facts.waveExtension->data() + kSubFormat;
    }
    const auto format = AudioFormat(tag, bits, guid);
    return format ? format->id : std::string_view{};
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        kelvara::AviHeaderReader reader;
        if (!reader.Open(argv[i], kelvara::platform::File::modeRead | kelvara::platform::File::typeBinary) ||
            !reader.ReadMainHeader() || !reader.ReadStreamHeaders()) {
            std::fprintf(stderr, "%s: not read\n", argv[i]);
            status = 1;
            continue;
        }
        int index = 0;
        for (const auto& facts : reader.Facts()) {
            const std::string_view id = StreamFormat(facts);
            const bool differs = facts.format == kelvara::StreamFacts::Format::Bitmap &&
                                 kelvara::HandlerNamesOtherFormat(
                                     kelvara::ReadLe32<kelvara::kFccHandler>(facts.streamHeader),
                                     kelvara::ReadLe32<kelvara::kBiCompression>(facts.bitmapHeader));
            std::printf("%d,%.*s%s\n", index++, static_cast<int>(id.size()), id.data(), differs ? ",handler-differs" : "");
        }
    }
    return status;
}
