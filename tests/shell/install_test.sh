#!/usr/bin/env bash
# `cmake --install` places the program, its desktop entry and its icons the way Linux desktops
# expect, under the application identifier, and nothing of the tests.  install_test.sh BUILD_DIR APP_ID
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
id=$2
expected="bin/tolvo
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/512x512/apps/$id.png"
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -Ev '^(include|lib)/' | sort)
if [ "$got" != "$expected" ]; then
  echo "FAIL: installed files:"; echo "$got"; exit 1
fi
[ -x "$prefix/bin/tolvo" ] || { echo "FAIL: bin/tolvo is not executable"; exit 1; }
entry="$prefix/share/applications/$id.desktop"
for line in "Type=Application" "Name=Tolvo" "Exec=tolvo" "Icon=$id"; do
  grep -qx "$line" "$entry" || { echo "FAIL: the desktop entry lacks $line"; exit 1; }
done
! grep -n @ "$entry" || { echo "FAIL: the desktop entry holds a value CMake did not fill in"; exit 1; }
for size in 32 128 256 512; do
  info=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [[ $info == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || { echo "FAIL: ${size}px icon: $info"; exit 1; }
done
echo "ok: binary, desktop entry and four icon sizes installed"
