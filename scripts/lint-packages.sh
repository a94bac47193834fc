#!/usr/bin/env bash
# Runs lintian over Debian packages as the package checks want it: every
# informational tag shown, failing on an error or a warning, and on any
# hardening tag. lintian does not want to run as root; as root it runs as
# nobody, so the packages and their folders are made readable to it.
#
#   scripts/lint-packages.sh DEB...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DEB..." >&2; exit 2; }
report=$(mktemp)
trap 'rm -f "$report"' EXIT
lint=(lintian --info --display-info --fail-on error,warning --tag-display-limit 0 "$@")
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  for deb in "$@"; do
    chmod 644 "$deb"
    chmod 755 "$(dirname "$(realpath "$deb")")"
  done
  lint=(env HOME=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups "${lint[@]}")
fi
"${lint[@]}" | tee "$report"
if grep -q 'hardening-' "$report"; then
  echo "FAIL: lintian reports a hardening tag"
  exit 1
fi
