/*
 * Maps a WAVE format tag to the name and company of its audio format through a constant table of
 * rows ended by a sentinel with a negative tag. A compile-time check makes sure every row before
 * the sentinel is filled. FindAudioFormat scans the table from the top and writes the default name
 * first; on a match it writes the row's name and company into the caller's buffers.
 * LookUpAudioFormat is the same lookup, without the answer of whether a row was found.
 */
#include "codecs/AudioFormatTable.h"

#include <cstring>

#include "codecs/CatalogueText.h"

namespace kelvara {

// The earlier extern declaration gives this constexpr definition external linkage. Where the
// catalogue leaves a company to us and the name is a standard (GSM 6.10, MPEG, G.72x, GSM-AMR),
// the company is the standard's body.
constexpr AudioFormatEntry AudioFormatTable[kAudioFormatRows + 1] = {
    {0x0000, "Microsoft Unknown Wave Format", "Microsoft Corporation"},
    {0x0001, "Microsoft PCM Format", "Microsoft Corporation"},
    {0x0002, "Microsoft ADPCM Format", "Microsoft Corporation"},
    {0x0003, "IEEE Float", "Microsoft Corporation"},
    {0x0004, "Compaq Computer's VSELP", "Compaq Computer Corporation"},
    {0x0005, "IBM CVSD", "IBM Corporation"},
    {0x0006, "CCITT A-LAW", "Microsoft Corporation"},
    {0x0007, "CCITT u-LAW", "Microsoft Corporation"},
    {0x0010, "OKI ADPCM", "Oki"},
    {0x0011, "Intel's DVI ADPCM", "Intel Corporation"},

    {0x0012, "Videologic's MediaSpace ADPCM", "Videologic"},
    {0x0013, "Sierra ADPCM", "Sierra Semiconductor Corp"},
    {0x0014, "G.723 ADPCM", "Antex Electronics Coporation"},
    {0x0015, "DSP Solution's DIGISTD", "DSP Solutions, Inc."},
    {0x0016, "DSP Solution's DIGIFIX", "DSP Solutions, Inc."},
    {0x0017, "Dialogic OKI ADPCM", "Dialogic Corporation"},
    {0x0018, "MediaVision ADPCM", "Media Vision, Inc."},
    {0x0019, "Mobile Voice", "Hewlett-Packard Company"},
    {0x0020, "Yamaha ADPCM", "Yamaha Corporation of America"},
    {0x0021, "Speech Compression's Sonarc", "Speech Compression"},

    {0x0022, "DSP Group's True Speech", "DSP Group, Inc."},
    {0x0023, "Echo Speech's EchoSC1", "Echo Speech Corporation"},
    {0x0024, "Audiofile AF36", "Virtual Music, Inc."},
    {0x0025, "APTX", "Audio Processing Technology"},
    {0x0026, "AudioFile AF10", "Virtual Music, Inc."},
    {0x0027, "Prosody 1612", "Aculab plc"},
    {0x0028, "LRC", "Merging Technologies S.A."},
    {0x0030, "Dolby AC2", "Dolby Laboratories"},
    {0x0031, "GSM 6.10", "ETSI"},
    {0x0032, "MSNAudio", "Microsoft Corporation"},

    {0x0033, "Antex ADPCME", "Antex Electronics Corporation"},
    {0x0034, "Control Res VQLPC", "Control Resources Limited"},
    {0x0035, "Digireal", "DSP Solutions, Inc."},
    {0x0036, "DigiADPCM", "DSP Solutions, Inc."},
    {0x0037, "Control Res CR10", "Control Resources Limited"},
    {0x0038, "NMS VBXADPCM", "Natural MicroSystems"},
    {0x0039, "Roland RDAC", "Roland Corporation"},
    {0x003A, "EchoSC3", "Echo Speech Corporation"},
    {0x003B, "Rockwell ADPCM", "Rockwell International"},
    {0x003C, "Rockwell Digit LK", "Rockwell International"},

    {0x003D, "Xebec", "Xebec Multimedia Solutions Limited"},
    {0x0040, "Antex Electronics G.721", "Antex Electronics Coporation"},
    {0x0041, "G.728 CELP", "Antex Electronics Coporation"},
    {0x0042, "Microsoft G.723.1", "Microsoft Corporation"},
    {0x0050, "MPEG", "ISO/IEC"},
    {0x0052, "RT24", "InSoft, Inc."},
    {0x0053, "PAC", "InSoft, Inc."},
    {0x0055, "Fraunhofer IIS-A MPEG Layer 3", "Fraunhofer-Gesellschaft"},
    {0x0059, "Lucent G.723", "Lucent Technologies"},
    {0x0060, "Cirrus", "Cirrus Logic (USA)"},

    {0x0061, "ESPCM", "ESS Technology"},
    {0x0062, "Voxware", "Voxware Inc"},
    {0x0063, "Canopus Atrac", "Canopus, Co., Ltd."},
    {0x0064, "G.726 ADPCM", "ITU-T"},
    {0x0065, "G.722 ADPCM", "ITU-T"},
    {0x0066, "DSAT", "Microsoft Corporation"},
    {0x0067, "DSAT Display", "Microsoft Corporation"},
    {0x0069, "Voxware Byte Aligned", "Voxware Inc."},
    {0x0070, "Lernout & Hauspie CELP 4.8kBit/s", "Voxware Inc."},
    {0x0071, "Lernout & Hauspie SBC 8kBit/s", "Voxware Inc."},

    {0x0072, "Lernout & Hauspie SBC 12kBit/s", "Voxware Inc."},
    {0x0073, "Lernout & Hauspie SBC 16kBit/s", "Voxware Inc."},
    {0x0074, "Voxware MetaVoice", "Voxware Inc."},
    {0x0075, "Voxware MetaSound", "Voxware Inc."},
    {0x0076, "Voxware RT29HW", "Voxware Inc."},
    {0x0077, "Voxware VR12", "Voxware Inc."},
    {0x0078, "Voxware VR18", "Voxware Inc."},
    {0x0079, "Voxware TQ40", "Voxware Inc."},
    {0x0080, "Softsound", "Softsound, Ltd."},
    {0x0081, "Voxware TQ60", "Voxware Inc."},

    {0x0082, "MSRT24", "Microsoft Corporation"},
    {0x0083, "G.729A", "ITU-T"},
    {0x0084, "MVI MV12", "Motion Pixels"},
    {0x0085, "DF G.726", "DataFusion Systems (Pty) (Ltd)"},
    {0x0086, "DF GSM610", "DataFusion Systems (Pty) (Ltd)"},
    {0x0088, "ISIAudio", "Iterated Systems, Inc."},
    {0x0089, "Onlive", "OnLive! Technologies, Inc."},
    {0x0091, "SBC24", "Siemens Business Communications Sys"},
    {0x0092, "Dolby AC3 SPDIF", "Sonic Foundry"},
    {0x0097, "ZyXEL ADPCM", "ZyXEL Communications, Inc."},
    {0x0098, "Philips LPCBB", "Philips Speech Processing"},
    {0x0099, "Packed", "Studer Professional Audio AG"},

    {0x0100, "Rhetorex ADPCM", "Rhetorex Inc."},
    {0x0101, "BeCubed Software's IRAT", "BeCubed Software Inc."},
    {0x0111, "Vivo G.723", "Vivo Software"},
    {0x0112, "Vivo Siren", "Vivo Software"},
    {0x0123, "Digital G.723", "Digital Equipment Corporation"},
    {0x0130, "ACELP.net", "Sipro Lab Telecom Inc."},
    {0x0160, "Windows Media Audio V1", "Microsoft Corporation"},
    {0x0161, "Windows Media Audio V2", "Microsoft Corporation"},

    {0x0200, "Creative ADPCM", "Creative Labs, Inc."},
    {0x0202, "Creative FastSpeech8", "Creative Labs, Inc."},
    {0x0203, "Creative FastSpeech10", "Creative Labs, Inc."},
    {0x0220, "Quarterdeck", "Quarterdeck Corporation"},
    {0x0300, "FM Towns Snd", "Fujitsu Corporation"},
    {0x0400, "BTV Digital", "Brooktree Corporation"},
    {0x0680, "VME VMPCM", "AT&T Labs, Inc."},

    {0x1000, "OLIGSM", "Ing. C. Olivetti & C., S.p.A."},
    {0x1001, "OLIADPCM", "Ing. C. Olivetti & C., S.p.A."},
    {0x1002, "OLICELP", "Ing. C. Olivetti & C., S.p.A."},
    {0x1003, "OLISBC", "Ing. C. Olivetti & C., S.p.A."},
    {0x1004, "OLIOPR", "Ing. C. Olivetti & C., S.p.A."},
    {0x1100, "LH Codec", "Lernout & Hauspie"},
    {0x1400, "Norris", "Norris Communications, Inc."},
    {0x1401, "ISIAudio", "AT&T Labs, Inc."},
    {0x1500, "Soundspace Music Compression", "AT&T Labs, Inc."},
    {0x2000, "DVM", "FAST Multimedia AG"},

    // Stored interleaved by mode, not by tag.
    {0x674F, "Ogg Vorbis (mode 1)", "Xiph.Org Foundation"},
    {0x676F, "Ogg Vorbis (mode 1+)", "Xiph.Org Foundation"},
    {0x6750, "Ogg Vorbis (mode 2)", "Xiph.Org Foundation"},
    {0x6770, "Ogg Vorbis (mode 2+)", "Xiph.Org Foundation"},
    {0x6751, "Ogg Vorbis (mode 3)", "Xiph.Org Foundation"},
    {0x6771, "Ogg Vorbis (mode 3+)", "Xiph.Org Foundation"},
    {0x7A21, "GSM-AMR", "3GPP"},
    {0x7A22, "GSM-AMR", "3GPP"},

    {-1, "", ""},
};

namespace {

// A short initialiser list would leave zero rows (tag 0, empty name) before the sentinel,
// so check that every data row is filled and only the last row ends the table.
constexpr bool HasExactlyTheDataRows() {
    // Run by the static_assert at compile time, so a table of the wrong shape stops the build. A
    // missing row would move the sentinel up into a data slot: with one row left out, index
    // kAudioFormatRows - 1 holds tag -1 and the loop returns false.
    for (std::size_t i = 0; i < kAudioFormatRows; ++i) {
        // Tag 0 is a real row, the unknown format, so a row is checked by its texts as well as by
        // its tag.
        if (AudioFormatTable[i].formatTag < 0 || AudioFormatTable[i].name[0] == '\0' ||
            AudioFormatTable[i].company[0] == '\0') {
            return false;
        }
    }
    // The slot after the data rows must be the sentinel, since the lookup loop stops only at a
    // negative tag.
    return AudioFormatTable[kAudioFormatRows].formatTag < 0;
}
static_assert(HasExactlyTheDataRows(), "audio table must hold 115 filled rows and then the sentinel");

// Copied with its terminating null, so the name buffer must hold at least sizeof
// kUnknownWaveFormat bytes, which is twenty.
constexpr char kUnknownWaveFormat[] = "Unknown Wave Format";

}  // namespace

// Discards whether the tag was found: on a miss the name reads Unknown Wave Format and the company
// buffer is left as the caller passed it.
void LookUpAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer) {
    FindAudioFormat(formatTag, nameBuffer, companyBuffer);
}

// Returns true when a row has the tag. The name is written before the search, so it is set on both
// paths, while the company buffer is written only on a match. A negative tag never matches,
// because the loop ends at the first negative tag before comparing.
bool FindAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer) {
    std::memcpy(nameBuffer, kUnknownWaveFormat, sizeof kUnknownWaveFormat);
    // A linear scan, so the rows need no order by tag, which lets the Ogg Vorbis rows stay in mode
    // order; with duplicate tags the first row would win. For 0x0055 the scan stops at the
    // Fraunhofer row and returns true.
    for (const AudioFormatEntry* row = AudioFormatTable; row->formatTag >= 0; ++row) {
        if (row->formatTag == formatTag) {
            // Overwrites the default name, so a found row never keeps Unknown Wave Format.
            CopyCatalogueText(nameBuffer, row->name);
            CopyCatalogueText(companyBuffer, row->company);
            return true;
        }
    }
    // e.g. tag 0x0008 has no row: the scan reaches the sentinel, the name stays Unknown Wave
    // Format and the result is false.
    return false;
}

}  // namespace kelvara
