#!/usr/bin/env bash
# Builds the Windows packages of a windows-preset build (cpack: the
# portable ZIP and the 64-bit NSIS installer) and checks them under wine as
# CI does:
#   1. the ZIP holds the three programs (stripped), LICENSE.txt and
#      README.txt, both with CRLF line ends, and nothing else (no Linux
#      documents); the README names each program and the Explorer entry;
#      its tavrune-convert.exe runs;
#   2. the installer carries a version record; it installs silently (/S)
#      into Program Files; the installed tavrune-convert.exe --version
#      runs; the Start menu shortcut to tavrune.exe is there, and so are
#      the Add/Remove Programs entry (name, version, publisher, uninstaller,
#      install location and size) and "Convert with KELDO Converter" on
#      folders in Explorer, whose command starts the installed tavrune.exe
#      with the folder; the installer run again replaces the installed
#      package and leaves one entry;
#   3. on a virtual X screen (skipped without xvfb-run and xdotool): the
#      Explorer entry's command, run on a folder where the installed
#      keldo-sample wrote a data set, opens the window there and Start
#      converts it; while that window is open, an uninstall removes nothing
#      (no file, no registry value) and leaves it running; the Start menu
#      shortcut's target, started in its "Start in" folder (the install
#      folder, which holds no data), shows the folder picker; the folder of
#      a data set typed into it opens the window there, and Start writes
#      the installed tavrune-convert.exe's units, byte for byte;
#   4. the uninstaller, run silently, leaves nothing of the package: every
#      file under drive_c is as it was before the install, and no registry
#      key is there that was not there before.
# An install is judged by the files and keys it leaves, not by wine's exit
# code (a program wine cannot start still exits 0).
#   check-windows-package.sh BUILD_DIR      (default build/windows)
# Uses a wine prefix of its own, BUILD_DIR/wine-package-prefix.
set -euo pipefail
if [ -z "${KELDO_INSIDE_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  export KELDO_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" "$0" "$@"
fi
build=$(realpath "${1:-build/windows}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 2; }
export WINEPREFIX=$build/wine-package-prefix WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
work=$(mktemp -d)
window=""
cleanup() {
  [ -z "$window" ] || kill "$window" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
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
# Both install components: keldo_cli (the companion, keldo-sample and the
# documents) and keldo_gui (the window).
expected="LICENSE.txt README.txt bin/keldo-sample.exe bin/tavrune-convert.exe bin/tavrune.exe"
held=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$held" = "$expected" ] || fail "the ZIP holds '$held', not '$expected'"
for document in LICENSE.txt README.txt; do
  # Every line ends with CR LF: no LF without its CR, and no bare CR.
  if grep -q $'[^\r]$' "$root/$document" || grep -q $'^$' "$root/$document" ||
     [ "$(tail -c 2 "$root/$document" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
    fail "$document does not end every line with CR LF"
  fi
done
for text in tavrune.exe tavrune-convert.exe keldo-sample.exe "Convert with KELDO Converter"; do
  grep -qF "$text" "$root/README.txt" || fail "README.txt does not mention $text"
done
for program in "$root"/bin/*.exe; do
  x86_64-w64-mingw32-objdump -h "$program" | grep -q '\.debug_' &&
    fail "$(basename "$program") in the ZIP is not stripped"
done
# A prefix that an earlier, failed check left with the package in it
# would make the comparison below meaningless: start afresh.
if grep -qs 'Uninstall\\\\KELDO Converter\]\|keldo-converter' "$WINEPREFIX/system.reg" ||
   [ -e "$WINEPREFIX/drive_c/Program Files/KELDO Converter" ]; then
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
"$wineserver" -w
out=$(wine "$root/bin/tavrune-convert.exe" --version 2>&1 | tr -d '\r') || true
grep -qF "$version" <<<"$out" || fail "the ZIP's tavrune-convert.exe --version said: $out"
echo "ZIP: $held; tavrune-convert --version: ${out%%$'\n'*}"

# 2. The installer's version record, and a silent install.
record=$(x86_64-w64-mingw32-windres -i "$installer" -O rc 2>/dev/null | tr -d '\r') || true
dotted=${version//./, }
for line in "FILEVERSION $dotted" "PRODUCTVERSION $dotted" 'VALUE "ProductName", "KELDO Converter"' \
            "VALUE \"ProductVersion\", \"$version\"" "VALUE \"FileVersion\", \"$version\""; do
  grep -qF "$line" <<<"$record" || fail "the installer's version record lacks $line"
done

drive=$WINEPREFIX/drive_c
snapshot() { (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune \
                -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort); }
# The names of every registry key, by hive (wine writes them out once
# its server has ended).
registry_keys() {
  "$wineserver" -w
  for hive in system user; do
    sed -n "s/^\[\(.*\)\] [0-9]*\$/$hive \1/p" "$WINEPREFIX/$hive.reg"
  done | LC_ALL=C sort
}
# reg_value KEY NAME: the data of the value NAME ("" for the key's default
# value) of KEY, or nothing when there is no such value.
reg_value() {
  local option=(/v "$2") name=$2
  [ -n "$2" ] || { option=(/ve); name="(Default)"; }
  # A query now and then fails for no reason of the key's: ask again.
  local answer="" _
  for _ in 1 2 3; do
    answer=$(wine reg query "$1" "${option[@]}" 2>/dev/null) && break
    sleep 1
  done
  tr -d '\r' <<<"$answer" | sed -n "s/^    $name    REG_[A-Z_]*    //p"
}
# shortcut_field FILE FIELD: a field of a Windows shortcut (.lnk): its
# target (FIELD "target": the local path of its location record), its
# "Start in" folder ("folder") or its arguments ("arguments"); nothing
# when the shortcut has no such field.
shortcut_field() {
  local -a b
  mapfile -t b < <(od -An -v -tu1 -w1 "$1" | tr -d ' ')
  u16() { echo $(( b[$1] | b[$1 + 1] << 8 )); }
  u32() { echo $(( b[$1] | b[$1 + 1] << 8 | b[$1 + 2] << 16 | b[$1 + 3] << 24 )); }
  local flags at=76 i n field code
  flags=$(u32 20)
  (( flags & 1 )) && at=$(( at + 2 + $(u16 76) ))  # the item list
  if (( flags & 2 )); then                          # the location record
    if [ "$2" = target ] && (( $(u32 $((at + 8))) & 1 )); then
      i=$(( at + $(u32 $((at + 16))) ))
      while (( b[i] )); do printf %b "\\x$(printf %x "${b[i]}")"; i=$(( i + 1 )); done
      echo
      return
    fi
    at=$(( at + $(u32 "$at") ))
  fi
  local wanted
  case $2 in folder) wanted=16 ;; arguments) wanted=32 ;; *) return 0 ;; esac
  # The texts, each a count and its characters (UTF-16 when flag 0x80 is
  # set): name, relative path, "Start in" folder, arguments.
  for field in 4 8 16 32; do
    (( flags & field )) || continue
    n=$(u16 "$at")
    at=$(( at + 2 ))
    if (( field == wanted )); then
      # Up to a NUL, which wine counts in.
      for (( i = 0; i < n; i++ )); do
        if (( flags & 128 )); then
          code=$(( b[at + 2 * i] | b[at + 2 * i + 1] << 8 ))
        else code=${b[at + i]}; fi
        (( code )) || break
        printf %b "$(printf '\\u%04x' "$code")"
      done
      echo
      return
    fi
    (( flags & 128 )) && at=$(( at + 2 * n )) || at=$(( at + n ))
  done
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELDO Converter'
explorer_key='HKLM\Software\Classes\Directory\shell\keldo-converter'
snapshot >"$work/before"
registry_keys >"$work/keys-before"
wine "$installer" /S || true
"$wineserver" -w
target="$drive/Program Files/KELDO Converter"
for file in ${expected} Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the installer did not install $file into Program Files"
done
out=$(wine "$target/bin/tavrune-convert.exe" --version 2>&1 | tr -d '\r') || true
grep -qF "$version" <<<"$out" || fail "the installed tavrune-convert.exe --version said: $out"
echo "installed tavrune-convert --version: ${out%%$'\n'*}"
shortcut=$(find "$drive" -name 'KELDO Converter.lnk' -path '*Start Menu*' | head -1)
if [ -n "$shortcut" ]; then
  echo "Start menu shortcut: ${shortcut#"$drive"/}"
  grep -aq 'tavrune.exe' "$shortcut" || fail "the shortcut does not name tavrune.exe"
else
  fail "no Start menu shortcut KELDO Converter"
fi

# The Add/Remove Programs entry and the Explorer entry, as wine reg reads
# them (HKLM: the installer runs for all users).
windows_target='C:\Program Files\KELDO Converter'
check_value() {  # KEY NAME EXPECTED
  local got
  got=$(reg_value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 ${2:-(Default)} is '$got', not '$3'"
}
check_value "$uninstall_key" DisplayName "KELDO Converter $version"
check_value "$uninstall_key" DisplayVersion "$version"
check_value "$uninstall_key" Publisher "KELDO Converter developers"
check_value "$uninstall_key" UninstallString "\"$windows_target\\Uninstall.exe\""
check_value "$uninstall_key" InstallLocation "$windows_target"
# The size in KiB of what was installed, within 64 KiB of what du counts.
size=$(reg_value "$uninstall_key" EstimatedSize)
installed=$(du -sk "$target" | cut -f1)
if [[ ! $size =~ ^0x[0-9a-f]+$ ]] || (( size < installed - 64 || size > installed + 64 )); then
  fail "EstimatedSize is '$size', not about $installed KiB"
fi
check_value "$explorer_key" "" "Convert with KELDO Converter"
check_value "$explorer_key\\command" "" "\"$windows_target\\bin\\tavrune.exe\" \"%1\""
# The merged view Explorer reads.
check_value 'HKCR\Directory\shell\keldo-converter\command' "" \
  "\"$windows_target\\bin\\tavrune.exe\" \"%1\""
echo "Add/Remove Programs entry: $(reg_value "$uninstall_key" DisplayName)," \
     "$installed KiB in $(reg_value "$uninstall_key" InstallLocation)"
echo "Explorer entry on folders: $(reg_value "$explorer_key\\command" "")"

# The installer again, over the installed package: it removes that one
# first (silently, in place) and installs anew, with one entry.
wine "$installer" /S || true
"$wineserver" -w
for file in ${expected} Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the second install left no $file in Program Files"
done
check_value "$uninstall_key" InstallLocation "$windows_target"
check_value "$explorer_key\\command" "" "\"$windows_target\\bin\\tavrune.exe\" \"%1\""
entries=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
          tr -d '\r' | grep -c 'KELDO Converter$' || true)
[ "$entries" = 1 ] || fail "after a second install there are $entries Add/Remove Programs entries"

# 3. The Explorer entry's command, run as Explorer runs it on a folder
# (from a batch file, whose command lines wine passes on as they stand):
# the installed keldo-sample writes a data set there, the window opens on
# it, started elsewhere, and Start converts it. While that window is open,
# an uninstall removes nothing; it runs in place (_?=), so that it is done
# when it returns (the value of _?= has spaces and must not be quoted).
# Then Alt+F4 closes the window.
if [ -n "${KELDO_INSIDE_XVFB:-}" ] && command -v xdotool >/dev/null; then
  # visible_window TITLE SECONDS: the id of a mapped window titled exactly
  # TITLE, once there is one within SECONDS; else it fails.
  visible_window() {
    local id deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
      [ -z "$id" ] || { echo "$id"; return 0; }
      sleep 0.1
    done
    return 1
  }
  # press_start WINDOW FOLDER: clicks Start's middle (left 312, top 8, 75
  # by 25) until both units are in FOLDER. Without a window manager a click
  # before the window takes input is lost: press again, 10 s each, 3 times.
  press_start() {
    local deadline
    for _ in 1 2 3; do
      xdotool mousemove --window "$1" 349 20 click 1
      deadline=$((SECONDS + 10))
      while ((SECONDS < deadline)); do
        [ -f "$2/ixsat.pas" ] && [ -f "$2/elsat.pas" ] && return 0
        sleep 0.1
      done
    done
    return 1
  }
  # close_window WINDOW: Alt+F4 on WINDOW until the program started last
  # ($window) has ended; the focus may come late without a window manager,
  # so it is pressed again every 4 s, for 20 s. Else every wine process ends.
  close_window() {
    local deadline=$((SECONDS + 20)) pressed
    while ((SECONDS < deadline)) && kill -0 "$window" 2>/dev/null; do
      [ -z "$1" ] || xdotool windowfocus --sync "$1" key --clearmodifiers alt+F4 2>/dev/null || true
      pressed=$SECONDS
      while ((SECONDS < pressed + 4)) && kill -0 "$window" 2>/dev/null; do sleep 0.1; done
    done
    kill -0 "$window" 2>/dev/null && { fail "Alt+F4 did not close the window"; "$wineserver" -k; }
    wait "$window" 2>/dev/null || true
    window=""
  }
  mkdir "$work/data"
  folder=$(winepath -w "$work/data")
  wine "$target/bin/keldo-sample.exe" --records-per-file 1 "$folder" >/dev/null 2>&1 || true
  [ -d "$work/data/lowprec" ] || fail "the installed keldo-sample.exe wrote no data set"
  command=$(reg_value "$explorer_key\\command" "")
  printf '@%s\r\n' "${command//%1/$folder}" >"$work/explorer-entry.bat"
  (cd "$drive" && exec wine cmd /c "$(winepath -w "$work/explorer-entry.bat")") &
  window=$!
  if id=$(visible_window 'KELDO Converter' 30); then
    press_start "$id" "$work/data" &&
      echo "the window opened by the Explorer entry converted $folder" ||
      fail "Start in the window opened by the Explorer entry wrote no units in $folder"
  else
    fail "the Explorer entry's command showed no window"
  fi
  printf '@"%s\\Uninstall.exe" /S _?=%s\r\n' "$windows_target" "$windows_target" \
    >"$work/uninstall-in-place.bat"
  wine cmd /c "$(winepath -w "$work/uninstall-in-place.bat")" >/dev/null 2>&1 || true
  for file in ${expected} Uninstall.exe; do
    [ -f "$target/$file" ] || fail "the uninstall while the window was open removed $file"
  done
  check_value "$uninstall_key" InstallLocation "$windows_target"
  check_value "$explorer_key\\command" "" "\"$windows_target\\bin\\tavrune.exe\" \"%1\""
  kill -0 "$window" 2>/dev/null || fail "the window did not stay open during the uninstall"
  echo "an uninstall while the window was open removed nothing"
  close_window "$id"

  # The Start menu shortcut, started as a click on it starts it: its target
  # in its "Start in" folder, the install folder, which holds no data. The
  # folder picker comes; the folder of a data set the installed
  # keldo-sample wrote is typed into it and opened; Start in the window
  # that then opens writes both units there, byte for byte those of the
  # installed tavrune-convert.exe from a copy of the same set.
  mkdir "$work/picked" "$work/companion"
  picked=$(winepath -w "$work/picked")
  wine "$target/bin/keldo-sample.exe" --records-per-file 1 "$picked" >/dev/null 2>&1 || true
  cp -r "$work/picked/lowprec" "$work/companion/"
  wine "$target/bin/tavrune-convert.exe" --low --quiet -C "$(winepath -w "$work/companion")" \
    >/dev/null 2>&1 || true
  [ -f "$work/companion/ixsat.pas" ] && [ -f "$work/companion/elsat.pas" ] ||
    fail "the installed tavrune-convert.exe wrote no units from the picked set"
  link_target=$(shortcut_field "$shortcut" target)
  link_folder=$(shortcut_field "$shortcut" folder)
  [ "$link_target" = "$windows_target\bin\tavrune.exe" ] ||
    fail "the shortcut starts '$link_target', not the installed tavrune.exe"
  link_arguments=$(shortcut_field "$shortcut" arguments)
  [ -z "$link_arguments" ] || fail "the shortcut passes '$link_arguments' to tavrune.exe"
  echo "Start menu shortcut: $link_target, started in '$link_folder'"
  (cd "$(winepath -u "${link_folder:-C:\\}")" && exec wine "$link_target") &
  window=$!
  id=""
  if picker=$(visible_window 'Open a Data Folder' 30); then
    # Typed into the name box, which has the focus; Enter opens it.
    for _ in 1 2 3; do
      xdotool windowfocus --sync "$picker" 2>/dev/null || true
      xdotool type --delay 20 "$picked"
      xdotool key Return
      id=$(visible_window 'KELDO Converter' 10) && break
      xdotool key ctrl+a BackSpace
    done
    if [ -n "$id" ]; then
      press_start "$id" "$work/picked" ||
        fail "Start in the window opened by the Start menu shortcut wrote no units in $picked"
      if [ -f "$work/picked/ixsat.pas" ] && [ -f "$work/picked/elsat.pas" ]; then
        cmp -s "$work/picked/ixsat.pas" "$work/companion/ixsat.pas" &&
          cmp -s "$work/picked/elsat.pas" "$work/companion/elsat.pas" &&
          echo "the window started by the Start menu shortcut converted the folder picked" \
               "in its folder picker, as the installed tavrune-convert.exe does" ||
          fail "the units the window wrote from the picked folder differ from tavrune-convert.exe's"
      fi
    else
      fail "no window KELDO Converter opened on the folder typed into the folder picker"
    fi
  else
    fail "the Start menu shortcut, started in '$link_folder', showed no folder picker" \
         "'Open a Data Folder'"
    id=$(visible_window 'KELDO Converter' 1) || true
  fi
  close_window "$id"
else
  echo "SKIP: the Explorer entry and the uninstall while the window is open" \
       "(need xvfb-run and xdotool)"
fi

# 4. A silent uninstall leaves nothing behind.
"$wineserver" -w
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
registry_keys >"$work/keys-after"
if LC_ALL=C comm -13 "$work/keys-before" "$work/keys-after" | grep .; then
  fail "the uninstall left the registry keys above"
fi
for key in "$uninstall_key" "$explorer_key" 'HKLM\Software\KELDO Converter developers'; do
  ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall left $key"
done
[ "$status" -eq 0 ] && echo "Windows packages: ZIP and installer checked"
exit "$status"
