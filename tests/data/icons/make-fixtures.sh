#!/usr/bin/env bash
# Makes the icon fixtures of the shell tests with real tools: SVG drawings rendered by rsvg-convert,
# icon files packed by icotool, image formats converted by netpbm, Windows PE files with icon-group
# resources compiled by windres and linked by MinGW gcc (64-bit) and GNU ld (32-bit, i386pe), and
# every PE file's group count checked with wrestool. The outputs are committed; run this again only
# to change them. Also refreshes the fuzz seed corpora from the small fixtures.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# A square icon of one colour: opaque in its upper part, half transparent in its lower part, with a
# fully transparent 2-unit border, so tests can check colour, alpha and partial alpha.
draw() { # name colour size
    cat >"$1.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <rect x="2" y="2" width="28" height="18" fill="#$2"/>
  <rect x="2" y="20" width="28" height="10" fill="#$2" fill-opacity="0.5"/>
</svg>
SVG
    rsvg-convert -w "$3" -h "$3" "$1.svg" -o "$1-$3.png"
}
# The same without partial alpha and without anti-aliasing, so that it fits a 256-colour palette.
draw_flat() { # name colour size
    cat >"$1-flat.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" shape-rendering="crispEdges">
  <rect x="2" y="2" width="28" height="28" fill="#$2"/>
</svg>
SVG
    rsvg-convert -w "$3" -h "$3" "$1-flat.svg" -o "$1-flat-$3.png"
}

red=d03030 green=30a030 blue=3050d0 yellow=e0c020 magenta=c030c0 cyan=30c0c0 orange=e07020

draw_flat red $red 32
draw blue $blue 16
draw yellow $yellow 24
draw green $green 32
draw cyan $cyan 16
draw cyan $cyan 32
draw orange $orange 16
draw orange $orange 32
draw magenta $magenta 16
draw magenta $magenta 32
draw red $red 16
draw red $red 32
draw blue $blue 32
draw yellow $yellow 16
draw yellow $yellow 32

# sizes.ico: the 32 x 32 true-colour image (green) must win over the 8-bit one of the same size (red),
# over 16 x 16 (blue) and over 24 x 24 (yellow); it is deliberately not the first entry.
icotool -c -o sizes.ico -b 8 red-flat-32.png -b 32 blue-16.png -b 32 yellow-24.png -b 32 green-32.png
# vista.ico: a bitmap entry and a PNG-compressed entry; the PNG one (cyan, 32 x 32) wins.
icotool -c -o vista.ico cyan-16.png -r cyan-32.png
# small.ico: only 16 x 16, scaled up to 32 x 32.
icotool -c -o small.ico orange-16.png
for colour in blue magenta yellow orange; do
    icotool -c -o "$colour.ico" "$colour-16.png" -r "$colour-32.png"
done
icotool -c -o red.ico red-16.png red-32.png

# poke FILE OFFSET BYTES: overwrite bytes in place (BYTES as printf escapes), for the fields some
# real-world writers leave empty or get wrong.
poke() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# le32 FILE OFFSET: a little-endian 32-bit number of the file.
le32() {
    od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '
}
# zero-depth.ico: an 8-bit red and a true-colour green 32 x 32 image, in that order, with the colour
# count and bit count of both directory entries left 0 (as some icon editors write them). Ranked by
# the images' own headers, green (32 bits) wins over red (8 bits).
icotool -c -o zero-depth.ico -b 8 red-flat-32.png -b 32 green-32.png
for entry in 0 1; do
    poke zero-depth.ico $((6 + entry * 16 + 2)) '\x00'
    poke zero-depth.ico $((6 + entry * 16 + 6)) '\x00\x00'
done
# zero-depth-png.ico: a 24-bit blue bitmap and a PNG-compressed cyan image, both 32 x 32, depths left
# 0: a PNG entry counts as 32 bits, so cyan wins.
icotool -c -o zero-depth-png.ico -b 24 blue-32.png -r cyan-32.png
for entry in 0 1; do
    poke zero-depth-png.ico $((6 + entry * 16 + 2)) '\x00'
    poke zero-depth-png.ico $((6 + entry * 16 + 6)) '\x00\x00'
done
# broken-best.ico: the best image (32 x 32 green) is a run-length compressed bitmap that no reader
# here decodes; the next best (16 x 16 yellow) must be drawn instead.
icotool -c -o broken-best.ico -b 32 green-32.png -b 32 yellow-16.png
poke broken-best.ico $(($(le32 broken-best.ico $((6 + 12))) + 16)) '\x01'

# Plain images: a non-square PNG (centred on a transparent square), an SVG, and BMP/JPEG/XPM.
cat >wide.svg <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="24" viewBox="0 0 48 24">
  <rect width="48" height="24" fill="#$magenta"/>
</svg>
SVG
rsvg-convert wide.svg -o image.png
sed "s/#$green/#$blue/g" green.svg >image.svg
pngtopnm blue-32.png >image.ppm
pngtopnm -alpha blue-32.png >image-alpha.pgm
ppmtobmp image.ppm >image.bmp 2>/dev/null
pnmtojpeg --quality=95 image.ppm >image.jpg
ppmtoxpm -alphamask=image-alpha.pgm image.ppm >image.xpm 2>/dev/null

# An icon theme for theme-name lookups: one icon at 32 x 32 only, and one drawn apart at 32 x 32
# (cyan) and at 64 x 64 (magenta), which a screen of twice the density must get from its 64-pixel
# directory, not scaled up.
draw magenta $magenta 64
mkdir -p theme/pexo-test/32x32/apps theme/pexo-test/64x64/apps
cat >theme/pexo-test/index.theme <<THEME
[Icon Theme]
Name=pexo-test
Comment=Icon theme of the Pexo tests
Directories=32x32/apps,64x64/apps

[32x32/apps]
Size=32
Type=Fixed

[64x64/apps]
Size=64
Type=Fixed
THEME
cp orange-32.png theme/pexo-test/32x32/apps/pexo-test-icon.png
cp cyan-32.png theme/pexo-test/32x32/apps/pexo-ratio-icon.png
cp magenta-64.png theme/pexo-test/64x64/apps/pexo-ratio-icon.png

# PE files. Groups are listed out of order on purpose: the resource compiler stores named entries
# first (sorted), then numeric ids ascending, and that stored order is the icon order.
cat >entry.c <<'C'
int start(void) { return 0; }
C
cat >lib64.rc <<RC
7 ICON "yellow.ico"
BETA ICON "vista.ico"
2 ICON "blue.ico"
ALPHA ICON "sizes.ico"
5 ICON "magenta.ico"
STRINGTABLE
BEGIN
    1 "not an icon"
END
RC
x86_64-w64-mingw32-windres lib64.rc -o lib64.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -shared -Wl,--entry=start -o lib64.dll entry.c lib64.o

printf '1 ICON "orange.ico"\n' >app64.rc
# depths.dll: the same two kinds of icon as resources: a group whose entries leave the depth 0, one
# whose best image is broken.
printf '1 ICON "zero-depth.ico"\n2 ICON "broken-best.ico"\n' >depths.rc
x86_64-w64-mingw32-windres depths.rc -o depths.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -shared -Wl,--entry=start -o depths.dll entry.c depths.o
x86_64-w64-mingw32-windres app64.rc -o app64.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -mwindows -Wl,--entry=start -o app64.exe entry.c app64.o

# 32-bit: no i686 MinGW compiler here, so the entry point is assembled for i386 and linked with the
# host GNU ld's i386pe emulation; windres compiles the resources for pe-i386.
cat >entry32.S <<'ASM'
    .text
    .globl _start
_start:
    xorl %eax, %eax
    ret
ASM
as --32 entry32.S -o entry32.o
printf '3 ICON "blue.ico"\n1 ICON "red.ico"\n2 ICON "sizes.ico"\n' >app32.rc
x86_64-w64-mingw32-windres --target=pe-i386 app32.rc -o app32.o
ld -m i386pe --subsystem windows -e _start -s -o app32.exe entry32.o app32.o

# many.dll: 200 icon groups of one PNG-compressed 32 x 32 image each, every one a different colour.
: >many.rc
for i in $(seq 0 199); do
    colour=$(printf '%02x%02x%02x' $(((i * 37) % 256)) $(((i * 91 + 40) % 256)) $(((i / 8) * 10)))
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><rect width="32" height="32" fill="#%s"/></svg>\n' \
        "$colour" >"m$i.svg"
    rsvg-convert "m$i.svg" -o "m$i.png"
    icotool -c -o "m$i.ico" -r "m$i.png"
    printf '%d ICON "m%d.ico"\n' $((i + 1)) "$i" >>many.rc
done
x86_64-w64-mingw32-windres many.rc -o many.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -shared -Wl,--entry=start -o many.dll entry.c many.o

# The group counts as wrestool sees them; the tests compare iconCount with this list.
: >groups.txt
for pe in lib64.dll:5 app64.exe:1 app32.exe:3 many.dll:200 depths.dll:2; do
    file="${pe%%:*}" expected="${pe##*:}"
    count=$(wrestool -l --type=14 "$file" | wc -l)
    echo "$file: $count icon groups (wrestool)"
    if [ "$count" != "$expected" ]; then
        echo "make-fixtures: $file has $count icon groups, expected $expected" >&2
        exit 1
    fi
    echo "$file $count" >>groups.txt
done

outputs=(sizes.ico vista.ico small.ico zero-depth.ico zero-depth-png.ico broken-best.ico image.png image.svg image.bmp image.jpg image.xpm
    lib64.dll app64.exe app32.exe many.dll depths.dll groups.txt)
cp "${outputs[@]}" "$here/"
rm -rf "$here/theme"
cp -r theme "$here/theme"

# Seed corpora for the fuzz targets: the small fixtures.
corpus="$root/fuzz/corpus"
mkdir -p "$corpus/fuzz_peiconreader" "$corpus/fuzz_icoiconreader" "$corpus/fuzz_extracticon"
cp lib64.dll app64.exe app32.exe depths.dll "$corpus/fuzz_peiconreader/"
cp sizes.ico vista.ico small.ico zero-depth.ico zero-depth-png.ico broken-best.ico "$corpus/fuzz_icoiconreader/"
cp sizes.ico vista.ico image.png image.svg image.bmp image.xpm app32.exe "$corpus/fuzz_extracticon/"
ls -l "${outputs[@]}"
