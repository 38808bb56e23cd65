#!/usr/bin/env bash
# Makes the fixtures of the sharp-icon tests with real tools: a drawing whose detail only shows at
# 64 x 64 pixels (stripes half a unit wide in a 32-unit view box), rendered by rsvg-convert, and an
# icon file that holds a different picture at 32 x 32 (plain green) and at 64 x 64 (the stripes),
# packed by icotool. A 32-pixel image scaled up can never pass for either 64-pixel one.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

{
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
    echo '  <rect x="2" y="2" width="28" height="28" fill="#ffffff"/>'
    for x in $(seq 2 1 29); do
        echo "  <rect x=\"$x\" y=\"2\" width=\"0.5\" height=\"28\" fill=\"#2040c0\"/>"
    done
    echo '</svg>'
} >stripes.svg
cat >plain.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <rect x="2" y="2" width="28" height="28" fill="#30a030"/>
</svg>
SVG
rsvg-convert -w 64 -h 64 stripes.svg -o stripes-64.png
rsvg-convert -w 32 -h 32 plain.svg -o plain-32.png
icotool -c -o ratios.ico -r plain-32.png -r stripes-64.png

cp stripes.svg "$here/stripes.svg"
cp ratios.ico "$here/ratios.ico"
ls -l "$here/stripes.svg" "$here/ratios.ico"
