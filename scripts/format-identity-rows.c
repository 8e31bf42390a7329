/* Prints the rows of FFmpeg's tag tables that codecs/FormatIdentityTables.cpp holds, in the order
 * FFmpeg's AVI reader consults them: the RIFF video tags, then the MOV video tags that no RIFF tag
 * shadows (case folded), then the RIFF audio tags. A tag listed twice keeps its first codec, which
 * is the one FFmpeg's lookup returns. Development only; nothing links it.
 *   cc scripts/format-identity-rows.c -o /tmp/rows $(pkg-config --cflags --libs libavformat libavcodec)
 */
#include <stdio.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>

/* libavformat's layout of its table rows, which its headers keep opaque. */
typedef struct {
    enum AVCodecID id;
    unsigned int tag;
} TagRow;

static unsigned Upper4(unsigned tag) {
    unsigned out = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned c = (tag >> (8 * i)) & 0xFF;
        if (c >= 'a' && c <= 'z') c -= 32;
        out |= c << (8 * i);
    }
    return out;
}

static int Listed(const TagRow* rows, const TagRow* end, unsigned tag, int folded) {
    for (const TagRow* row = rows; row != end; ++row)
        if (folded ? Upper4(row->tag) == Upper4(tag) : row->tag == tag) return 1;
    return 0;
}

static void PrintVideo(const TagRow* row) {
    printf("    {Fcc(\"");
    for (int i = 0; i < 4; ++i) {
        unsigned c = (row->tag >> (8 * i)) & 0xFF;
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') putchar((int)c);
        else printf("\\%03o", c);
    }
    printf("\"), \"%s\"},\n", avcodec_get_name(row->id));
}

int main(void) {
    const TagRow* riff = (const TagRow*)avformat_get_riff_video_tags();
    const TagRow* mov = (const TagRow*)avformat_get_mov_video_tags();
    const TagRow* audio = (const TagRow*)avformat_get_riff_audio_tags();
    const TagRow *riffEnd = riff, *movEnd = mov;
    while (riffEnd->id != AV_CODEC_ID_NONE) ++riffEnd;
    while (movEnd->id != AV_CODEC_ID_NONE) ++movEnd;

    printf("// RIFF video\n");
    for (const TagRow* row = riff; row != riffEnd; ++row)
        if (!Listed(riff, row, row->tag, 0)) PrintVideo(row);
    printf("// MOV video\n");
    for (const TagRow* row = mov; row != movEnd; ++row)
        if (!Listed(riff, riffEnd, row->tag, 1) && !Listed(mov, row, row->tag, 0)) PrintVideo(row);
    printf("// RIFF audio\n");
    for (const TagRow* row = audio; row->id != AV_CODEC_ID_NONE; ++row) {
        const TagRow* earlier = audio;
        while (earlier != row && earlier->tag != row->tag) ++earlier;
        /* 0xFFFE's codec comes from the SubFormat, never from the tag. */
        if (earlier == row && row->tag <= 0xFFFF && row->tag != 0xFFFE) printf("    {0x%04X, \"%s\"},\n", row->tag, avcodec_get_name(row->id));
    }
    return 0;
}
