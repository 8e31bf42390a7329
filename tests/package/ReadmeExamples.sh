# Sourced by the package tests that run the README's examples as written.

# readme_example README MARKER LANGUAGE: the first LANGUAGE code block after the comment MARKER.
readme_example() {
  awk -v marker="<!-- $2" -v fence="\`\`\`$3" 'index($0, marker) == 1 {found=1; next}
    found && $0 == fence {inside=1; next} inside && /^```$/ {exit} inside' "$1"
}

# python_example_expected REPORT_FILE VERSION: what the Python example prints, in a folder with
# clip.avi (whose text report is in REPORT_FILE) and clips.zip holding it.
python_example_expected() {
  printf 'OK 2 0:03:00\n%s\nOK\nXviD MPEG-4 Codec\nCan'\''t open the AVI file! %s\n%s' "$(cat "$1")" "$2" \
    "[('video', 'XVID', 29.97002997002997, None), ('audio', 85, None, 44100)]
clip.avi OK 180.01316666666668
missing.avi CANT_OPEN None
0x0055"
}
