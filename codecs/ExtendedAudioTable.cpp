#include <iterator>

#include "codecs/CatalogueChecks.h"
#include "codecs/ExtendedCatalogue.h"

namespace kelvara {

// Format tags that today's muxers write and the original audio catalogue lacks, by tag. Tags
// the original holds (0x0161 WMA v2, the Ogg Vorbis modes 0x674F-0x6771, 0x2000, ...) are left
// out: its rows win. The company is empty where the tag names a standard (AAC, G.72x, AMR)
// rather than one maker's codec, or no maker is known.
constexpr AudioFormatEntry ExtendedAudioFormatTable[] = {
    {0x0008, "DTS Coherent Acoustics (Microsoft tag)", "DTS, Inc."},
    {0x000A, "Windows Media Audio 9 Voice", "Microsoft Corporation"},
    {0x0045, "G.726 ADPCM", ""},
    {0x0057, "AMR Narrowband", ""},
    {0x0058, "AMR Wideband", ""},
    {0x00FF, "AAC", ""},
    {0x0135, "Sipro ACELP.KELVIN", "Sipro Lab Telecom Inc."},
    {0x0162, "Windows Media Audio 9 Professional", "Microsoft Corporation"},
    {0x0163, "Windows Media Audio 9 Lossless", "Microsoft Corporation"},
    {0x0165, "Xbox Media Audio (XMA)", "Microsoft Corporation"},
    {0x0166, "Xbox Media Audio 2 (XMA2)", "Microsoft Corporation"},
    {0x0215, "DV Audio", ""},
    {0x0216, "DV Audio", ""},
    {0x0270, "Sony ATRAC3", "Sony"},
    {0x028E, "MSN Siren", ""},
    {0x028F, "G.722 ADPCM", ""},
    {0x0401, "Intel Music Coder", "Intel Corporation"},
    {0x0402, "Indeo Audio", "Intel Corporation"},
    {0x0500, "On2 AVC Audio", "On2 Technologies"},
    {0x0501, "On2 AVC Audio", "On2 Technologies"},
    {0x1501, "DSP Group TrueSpeech (0x1501)", "DSP Group, Inc."},
    {0x1600, "AAC (ADTS)", ""},
    {0x1601, "MPEG AAC (raw)", ""},
    {0x1602, "AAC (LATM/LOAS)", ""},
    {0x1610, "AAC (Media Foundation tag)", ""},
    {0x2001, "DTS Coherent Acoustics", "DTS, Inc."},
    {0x2048, "Sonic", "FFmpeg project"},
    {0x4143, "Divio MPEG-4 AAC", "Divio, Inc."},
    {0x5346, "Flash ADPCM", "Macromedia"},
    {0x566F, "Vorbis", "Xiph.Org Foundation"},
    {0x594A, "Xan DPCM", "Origin Systems"},
    {0x6C75, "G.711 mu-law", ""},
    {0x706D, "FAAD AAC", ""},
    {0x729A, "G.729 (0x729A)", ""},
    {0xA100, "G.723.1", ""},
    {0xA106, "MPEG-4 AAC", ""},
    {0xA109, "Speex", "Xiph.Org Foundation"},
    {0xF1AC, "FLAC", "Xiph.Org Foundation"},
    // Its own row only where the header has no sub-format to name.
    {0xFFFE, "Extensible Wave Format", "Microsoft Corporation"},
    {-1, "", ""},
};

const std::size_t kExtendedAudioFormatRows = std::size(ExtendedAudioFormatTable) - 1;

// The formats of the vendor SubFormat GUIDs, by format id; the id list is FormatIdentity's.
constexpr SubFormatEntry ExtendedSubFormatTable[] = {
    {"ac3", "Dolby AC-3", "Dolby Laboratories"},
    {"eac3", "Dolby E-AC-3", "Dolby Laboratories"},
    {"mp2", "MPEG-2 Audio", ""},
    {"atrac3p", "Sony ATRAC3plus", "Sony"},
    {"atrac9", "Sony ATRAC9", "Sony"},
    {"adpcm_agm", "Amuse Graphics Movie ADPCM", ""},
    {"dfpwm", "DFPWM", ""},
    {"", "", ""},
};

const std::size_t kExtendedSubFormatRows = std::size(ExtendedSubFormatTable) - 1;

static_assert(catalogue_checks::SubFormatRowsFit(ExtendedSubFormatTable),
              "every row needs a format id and a name, no id twice, and its texts must fit in 49 characters");

static_assert(catalogue_checks::AudioRowsFit(ExtendedAudioFormatTable, std::size(ExtendedAudioFormatTable) - 1),
              "every row needs a 16-bit tag and a name, and its texts must fit in 49 characters");
static_assert(catalogue_checks::NoAudioTagTwice(ExtendedAudioFormatTable, std::size(ExtendedAudioFormatTable) - 1),
              "a tag listed twice leaves its second row unreachable");

}  // namespace kelvara
