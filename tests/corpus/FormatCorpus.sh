#!/bin/bash
# The format ids against ffprobe's codec_name over AVI files made here with FFmpeg, GStreamer and
# MEncoder (where they are installed):
# prints every stream that differs and the count, and fails below 98 % of the streams that
# ffprobe names, or where handler-differs fires on any of these ordinary files. Skips (77) where
# ffmpeg or ffprobe is missing. With --decoders, the decoder module's FFmpeg codec (kelvara-report
# --decoders) must also equal ffprobe's codec_name on every stream that ffprobe names. The files
# live in a temporary folder that is removed at the end.
#   FormatCorpus.sh PATH/kelvara_format_probe [-v] [--decoders PATH/kelvara-report]
#   (-v: every stream, not only the differences)
set -u
probe=$1
shift
verbose= report=
while [ $# -gt 0 ]; do
    case $1 in
        -v) verbose=-v ;;
        --decoders) report=$2; shift ;;
    esac
    shift
done
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || { echo "ffmpeg or ffprobe missing"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

video="-f lavfi -i testsrc=size=176x144:rate=25:duration=0.2"
audio="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.2"
# The files are made side by side, a few at a time; each maker removes its file if it failed.
parallel=$(( $(nproc 2>/dev/null || echo 2) * 2 ))
spawn() {
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    "$@" &
}
ff() { spawn ff_one "$@"; }
gst() { spawn gst_one "$@"; }
ff_one() {  # ff NAME ARGS...: one file with FFmpeg; codecs this build cannot write are left out
    local name=$1; shift
    timeout 120 ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$dir/ff-$name.avi" 2>/dev/null ||
        rm -f "$dir/ff-$name.avi"
}
gst_one() {  # gst NAME PIPELINE: one file with GStreamer's AVI muxer
    local name=$1; shift
    command -v gst-launch-1.0 >/dev/null || return
    timeout 120 gst-launch-1.0 -q "$@" ! avimux ! filesink location="$dir/gst-$name.avi" >/dev/null 2>&1 &&
        [ -s "$dir/gst-$name.avi" ] || rm -f "$dir/gst-$name.avi"
}

# Video codecs with the tags FFmpeg writes, and the tags other encoders write for the same format
for codec in mpeg4 msmpeg4v2 msmpeg4 h261 h263 mjpeg ljpeg jpegls huffyuv ffvhuff ffv1 utvideo magicyuv zmbv zlib \
    snow svq1 asv1 asv2 cinepak msvideo1 flv wmv1 wmv2 mpeg1video mpeg2video qtrle png r210 r10k v210 v308 v408 \
    v410 y41p yuv4 ayuv avrp avui cfhd targa tiff gif flashsv speedhq jpeg2000; do
    ff "$codec" $video -c:v "$codec" -strict -2
done
ff h263p $video -c:v h263p
ff cljr $video -c:v cljr -pix_fmt yuv411p
ff mpeg4-xvid-tag $video -c:v mpeg4 -vtag XVID
ff mpeg4-divx-tag $video -c:v mpeg4 -vtag DIVX
ff mpeg4-dx50-tag $video -c:v mpeg4 -vtag DX50
ff libxvid $video -c:v libxvid
ff libx264 $video -c:v libx264 -pix_fmt yuv420p
ff libx264-avc1 $video -c:v libx264 -pix_fmt yuv420p -vtag avc1
ff libx265 $video -c:v libx265 -x265-params log-level=none
ff libtheora $video -c:v libtheora
ff libvpx $video -c:v libvpx
ff libvpx-vp9 $video -c:v libvpx-vp9 -deadline realtime
ff libaom-av1 $video -c:v libaom-av1 -cpu-used 8 -frames:v 2
ff dvvideo -f lavfi -i testsrc=size=720x576:rate=25:duration=0.2 -c:v dvvideo -pix_fmt yuv420p
ff dnxhd -f lavfi -i testsrc=size=1280x720:rate=25:duration=0.2 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p
ff prores $video -c:v prores
ff prores-ks-hq $video -c:v prores_ks -profile:v 3
ff prores-4444 $video -c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le
ff prores-apcn $video -c:v prores -profile:v 2 -pix_fmt yuv422p10le -vtag apcn
ff qtrle-rle $video -c:v qtrle -vtag "rle "
ff rpza $video -c:v rpza -pix_fmt rgb555be
ff smc $video -c:v smc -pix_fmt pal8
ff hap $video -c:v hap
ff vc2 $video -c:v vc2 -strict -2
for pixfmt in bgr24 bgra rgb555le pal8 gray yuv420p yuyv422 uyvy422 yuv422p nv12 yuv411p yuv444p; do
    ff "rawvideo-$pixfmt" $video -c:v rawvideo -pix_fmt "$pixfmt"
done

# Audio codecs, at the depths and channel counts that change their tag or SubFormat
for codec in pcm_u8 pcm_s16le pcm_s24le pcm_s32le pcm_f32le pcm_f64le pcm_s64le pcm_alaw pcm_mulaw adpcm_ms \
    adpcm_ima_wav adpcm_yamaha adpcm_swf mp2 libmp3lame libtwolame libshine ac3 eac3 aac flac wmav1 wmav2 \
    libvorbis dfpwm aptx; do
    ff "$codec" $audio -c:a "$codec" -strict -2
done
ff dca $audio -ac 2 -c:a dca -strict -2
ff sonic $audio -c:a sonic -strict -2
for codec in pcm_s16le pcm_s24le pcm_f32le ac3 eac3; do
    ff "$codec-6ch" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.2 -ac 6 -c:a "$codec"
done
ff pcm_u8-8k -f lavfi -i sine=sample_rate=8000:duration=0.2 -c:a pcm_u8
for codec in g726 g722 libgsm_ms g723_1 libspeex; do
    ff "$codec" -f lavfi -i sine=sample_rate=8000:duration=0.5 -ac 1 -c:a "$codec" -b:a 6300
done
ff mux-h264-mp3 $video $audio -c:v libx264 -pix_fmt yuv420p -c:a libmp3lame
ff mux-xvid-ac3 $video $audio -c:v libxvid -c:a ac3

# GStreamer's AVI muxer
src="videotestsrc num-buffers=5 ! video/x-raw,width=176,height=144,framerate=25/1"
asrc="audiotestsrc num-buffers=5 ! audio/x-raw,rate=44100,channels=2"
gst jpegenc $src ! jpegenc
gst avenc_mpeg4 $src ! avenc_mpeg4
gst avenc_msmpeg4 $src ! avenc_msmpeg4
gst avenc_huffyuv $src ! avenc_huffyuv
gst avenc_ffv1 $src ! avenc_ffv1
gst avenc_dvvideo videotestsrc num-buffers=5 ! video/x-raw,width=720,height=576,framerate=25/1,format=I420 ! avenc_dvvideo
gst vp8enc $src ! vp8enc
gst raw-i420 $src,format=I420
gst raw-yuy2 $src,format=YUY2
gst raw-bgr $src,format=BGR
gst raw-uyvy $src,format=UYVY
gst lamemp3enc $asrc ! lamemp3enc
gst twolamemp2enc $asrc ! twolamemp2enc
gst alawenc $asrc ! alawenc
gst mulawenc $asrc ! mulawenc
gst raw-s16 $asrc,format=S16LE
gst raw-u8 $asrc,format=U8
gst raw-s24 $asrc,format=S24LE
gst raw-f32 $asrc,format=F32LE
gst avenc_ac3 $asrc ! avenc_ac3
gst vorbisenc $asrc ! vorbisenc
gst avenc_wmav2 $asrc ! avenc_wmav2
gst avenc_adpcm_ms $asrc ! avenc_adpcm_ms

# MEncoder, from a raw source that is no AVI itself
if command -v mencoder >/dev/null &&
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=25:duration=0.4 \
        -f lavfi -i sine=sample_rate=44100:duration=0.4 -c:v rawvideo -pix_fmt yuv420p -c:a pcm_s16le -shortest \
        "$dir/source.nut"; then
    me_one() {  # me NAME OPTIONS...
        local name=$1; shift
        timeout 120 mencoder "$dir/source.nut" -really-quiet "$@" -o "$dir/me-$name.avi" >/dev/null 2>&1 &&
            [ -s "$dir/me-$name.avi" ] || rm -f "$dir/me-$name.avi"
    }
    me() { spawn me_one "$@"; }
    for codec in mpeg4 msmpeg4 msmpeg4v2 wmv1 wmv2 mjpeg ljpeg huffyuv ffvhuff ffv1 h263 flv snow mpeg1video \
        mpeg2video asv1 asv2 h261 zmbv; do
        me "lavc-$codec" -ovc lavc -lavcopts vcodec="$codec":vstrict=-2 -oac pcm
    done
    me lavc-dvvideo -vf scale=720:576 -ovc lavc -lavcopts vcodec=dvvideo -oac pcm
    me lavc-mpeg4-xvid-fourcc -ovc lavc -lavcopts vcodec=mpeg4 -ffourcc XVID -oac pcm
    me xvid -ovc xvid -xvidencopts bitrate=500 -oac pcm
    me x264 -ovc x264 -oac pcm
    me libdv -vf scale=720:576 -ovc libdv -oac pcm
    for format in i420 yv12 yuy2 uyvy bgr24; do
        me "raw-$format" -ovc raw -vf format="$format" -oac pcm
    done
    me mp3lame -ovc lavc -oac mp3lame
    me twolame -ovc lavc -oac twolame
    for codec in ac3 mp2 adpcm_ima_wav adpcm_ms flac wmav2 pcm_u8 pcm_s24le; do
        me "lavc-$codec" -ovc lavc -oac lavc -lavcopts acodec="$codec"
    done
fi

wait
made=$(find "$dir" -maxdepth 1 -name '*.avi' | wc -l)
named=0 matched=0 findings=0
for file in "$dir"/*.avi; do
    [ -e "$file" ] || continue
    theirs=$(ffprobe -v error -show_entries stream=index,codec_name -of csv=p=0 "$file")
    ours=$("$probe" "$file")
    while IFS=, read -r index name; do
        [ -n "$index" ] || continue
        mine=$(printf '%s\n' "$ours" | awk -F, -v i="$index" '$1 == i { print $2 }')
        if printf '%s\n' "$ours" | grep -q "^$index,.*,handler-differs\$"; then
            findings=$((findings + 1))
            echo "handler-differs: $(basename "$file") stream $index"
        fi
        [ "$verbose" = -v ] && echo "$(basename "$file") stream $index: ours '$mine', ffprobe '$name'"
        if [ -n "$name" ] && [ "$name" != unknown ]; then
            named=$((named + 1))
            if [ "$mine" = "$name" ]; then
                matched=$((matched + 1))
            else
                echo "differs: $(basename "$file") stream $index: ours '${mine}', ffprobe '$name'"
            fi
        elif [ -n "$mine" ]; then
            echo "ffprobe names none: $(basename "$file") stream $index: ours '$mine'"
        fi
    done <<<"$theirs"
done
echo "files made: $made; streams ffprobe names: $named; the same id: $matched; handler-differs: $findings"
status=0
[ "$named" -gt 0 ] && [ $((matched * 100)) -ge $((named * 98)) ] && [ "$findings" -eq 0 ] || status=1
[ -n "$report" ] || exit $status

# FFmpeg's answer in --decoders, from one run over all the files: "file,index,codec" a stream.
answers=$("$report" --decoders --json-lines --fields=path,streams.decoders "$dir"/*.avi | python3 -c '
import json, os, sys
for line in sys.stdin:
    report = json.loads(line)
    for index, stream in enumerate(report.get("streams") or []):
        ffmpeg = (stream.get("decoders") or {}).get("ffmpeg") or {}
        print("%s,%d,%s" % (os.path.basename(report["path"]), index, ffmpeg.get("codec") or ""))
')
asked=0 same=0
for file in "$dir"/*.avi; do
    [ -e "$file" ] || continue
    base=$(basename "$file")
    while IFS=, read -r index name; do
        [ -n "$index" ] && [ -n "$name" ] && [ "$name" != unknown ] || continue
        asked=$((asked + 1))
        codec=$(printf '%s\n' "$answers" | awk -F, -v f="$base" -v i="$index" '$1 == f && $2 == i { print $3 }')
        [ "$verbose" = -v ] && echo "$base stream $index: FFmpeg answer '$codec', ffprobe '$name'"
        if [ "$codec" = "$name" ]; then
            same=$((same + 1))
        else
            echo "decoders differ: $base stream $index: FFmpeg answer '$codec', ffprobe '$name'"
        fi
    done < <(ffprobe -v error -show_entries stream=index,codec_name -of csv=p=0 "$file")
done
echo "decoders: streams ffprobe names: $asked; the same FFmpeg codec: $same"
[ "$asked" -gt 0 ] && [ "$same" -eq "$asked" ] || status=1
exit $status
