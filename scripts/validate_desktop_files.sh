#!/usr/bin/env bash
# Validates the desktop entry with desktop-file-validate and the AppStream
# metainfo with appstreamcli (offline, pedantic), and that the entry claims
# no file type:
#   validate_desktop_files.sh DESKTOP_ENTRY METAINFO
# Exits 77 (reported by ctest as skipped) when either tool is missing.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DESKTOP_ENTRY METAINFO" >&2; exit 2; }
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
status=0
# desktop-file-validate exits 0 on warnings too: any output is a finding.
report=$(desktop-file-validate "$1" 2>&1) || status=1
if [ -n "$report" ]; then
  echo "$report"
  status=1
fi
# The entry takes a folder (%f) from launchers and drops, but claims no file
# type: as a handler of inode/directory it would open every folder on a
# desktop without a file manager.
if grep -q '^MimeType=' "$1"; then
  echo "$1: declares MimeType=, which makes tavrune a default handler: $(grep '^MimeType=' "$1")"
  status=1
fi
appstreamcli validate --no-net --pedantic --explain "$2" || status=1
[ "$status" -eq 0 ] && echo "desktop entry and metainfo are valid"
exit "$status"
