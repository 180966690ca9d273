#!/usr/bin/env bash
# Makes the contact sheet of the pointer styles (docs/images/cursors.png) from a build's
# pictures, on the configurator's dark ground, numbered as the pointer page numbers them:
#
#   bash tools/kxartgen/contact-sheet.sh [BUILD_BIN_DIR] [OUTPUT]
#
# Defaults: build/linux/bin and docs/images/cursors.png. Needs ImageMagick (montage).
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build/linux/bin}"
out="${2:-docs/images/cursors.png}"
pictures="$bin/images/cursors/png"
# The order of the data module's table, which is the pointer page's order.
mapfile -t names < <(sed -n '/CustomCursors\[CustomCursorCount\] = {/,/};/p' src/shared/DMUnit.cpp | grep -o '"[^"]*"' | tr -d '"')
[ "${#names[@]}" -gt 0 ] || { echo "contact-sheet: no cursor names in src/shared/DMUnit.cpp" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
args=()
i=1
for n in "${names[@]}"; do
  [ -f "$pictures/$n.png" ] || { echo "contact-sheet: no $pictures/$n.png" >&2; exit 1; }
  tile=$(printf '%s/%02d.png' "$tmp" "$i")
  convert -size 64x56 xc:'#1C1F24' "$pictures/$n.png" -gravity center -composite "$tile"
  args+=(-label "$i  $n" "$tile")
  i=$((i + 1))
done
# The labels' face when the machine has it; ImageMagick's own otherwise.
font=()
fc-list 2>/dev/null | grep -q 'DejaVuSans\.ttf' && font=(-font DejaVu-Sans)
montage "${font[@]}" -pointsize 10 -fill '#C9CED6' -background '#1C1F24' "${args[@]}" \
  -tile 6x -geometry 112x56+4+6 -depth 8 "$tmp/sheet.png"
convert "$tmp/sheet.png" -bordercolor '#1C1F24' -border 8 -strip "$out"
echo "contact-sheet: $out"
