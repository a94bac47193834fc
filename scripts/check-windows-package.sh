#!/usr/bin/env bash
# Builds the Windows packages of a windows-preset build (cpack: the
# portable ZIP and the 64-bit NSIS installer) and checks them under wine as
# CI does:
#   1. the ZIP holds the three programs (stripped), LICENSE.txt,
#      README.txt and the documents of both install components, and its
#      tavrune-convert.exe runs;
#   2. the installer installs silently (/S) into Program Files; the
#      installed tavrune-convert.exe --version runs, and the Start menu
#      shortcut to tavrune.exe is there;
#   3. the uninstaller, run silently, leaves nothing of the package: every
#      file under drive_c is as it was before the install.
# An install is judged by the files it leaves, not by wine's exit code (a
# program wine cannot start still exits 0).
#   check-windows-package.sh BUILD_DIR      (default build/windows)
# Uses a wine prefix of its own, BUILD_DIR/wine-package-prefix.
set -euo pipefail
build=$(realpath "${1:-build/windows}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 2; }
export WINEPREFIX=$build/wine-package-prefix WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

(cd "$build" && cpack -G "ZIP;NSIS" >/dev/null)
zip=$build/keldo-converter-$version-win64.zip
installer=$build/keldo-converter-$version-win64.exe
[ -f "$zip" ] && [ -f "$installer" ] || { echo "FAIL: cpack made no ZIP or no installer"; exit 1; }
file "$installer" | grep -q 'PE32+' || fail "the installer is not a 64-bit program: $(file -b "$installer")"

# 1. The portable ZIP.
unzip -q "$zip" -d "$work/zip"
root=$work/zip/keldo-converter-$version-win64
# Both install components: keldo_cli (the companion, keldo-sample, their
# documents) and keldo_gui (the window).
expected="LICENSE.txt README.txt bin/keldo-sample.exe bin/tavrune-convert.exe bin/tavrune.exe"
expected+=" share/doc/keldo-converter-cli/README.md share/doc/keldo-converter-cli/copyright"
expected+=" share/doc/keldo-converter/copyright"
held=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$held" = "$expected" ] || fail "the ZIP holds '$held', not '$expected'"
for program in "$root"/bin/*.exe; do
  x86_64-w64-mingw32-objdump -h "$program" | grep -q '\.debug_' &&
    fail "$(basename "$program") in the ZIP is not stripped"
done
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
"$wineserver" -w
out=$(wine "$root/bin/tavrune-convert.exe" --version 2>&1 | tr -d '\r') || true
grep -qF "$version" <<<"$out" || fail "the ZIP's tavrune-convert.exe --version said: $out"
echo "ZIP: $held; tavrune-convert --version: $out"

# 2. A silent install.
drive=$WINEPREFIX/drive_c
snapshot() { (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune \
                -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort); }
snapshot >"$work/before"
wine "$installer" /S || true
"$wineserver" -w
target="$drive/Program Files/KELDO Converter"
for file in ${expected} Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the installer did not install $file into Program Files"
done
out=$(wine "$target/bin/tavrune-convert.exe" --version 2>&1 | tr -d '\r') || true
grep -qF "$version" <<<"$out" || fail "the installed tavrune-convert.exe --version said: $out"
echo "installed tavrune-convert --version: $out"
shortcut=$(find "$drive" -name 'KELDO Converter.lnk' -path '*Start Menu*' | head -1)
if [ -n "$shortcut" ]; then
  echo "Start menu shortcut: ${shortcut#"$drive"/}"
  grep -aq 'tavrune.exe' "$shortcut" || fail "the shortcut does not name tavrune.exe"
else
  fail "no Start menu shortcut KELDO Converter"
fi

# 3. A silent uninstall leaves nothing behind.
wine "$target/Uninstall.exe" /S || true
"$wineserver" -w
for _ in $(seq 100); do  # the uninstaller finishes from a copy of itself
  [ -e "$target" ] || break
  sleep 0.1
done
"$wineserver" -w
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
  fail "the uninstall left or removed files:"
  cat "$work/left"
fi
[ ! -e "$target" ] || fail "Program Files/KELDO Converter is still there"
[ "$status" -eq 0 ] && echo "Windows packages: ZIP and installer checked"
exit "$status"
