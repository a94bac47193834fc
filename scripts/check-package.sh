#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree and checks it:
#   1. cpack -G DEB;
#   2. lintian: no error, no warning, and no hardening tag among its
#      informational ones; the overrides, each with its written reason, are
#      in packaging/lintian-overrides and listed here;
#   3. installs it into a new scratch root with dpkg (its dependencies are
#      those of the build machine, so they are not checked there), runs the
#      installed programs' --version, validates the installed desktop entry
#      and metainfo, then purges it and expects nothing of it to remain.
#
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf -- '--- %s\n' "$*"; }

step "cpack"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
for field in Package Version Architecture Maintainer Homepage Section Depends; do
  echo "$field: $(dpkg-deb --field "$deb" "$field")"
done

step "lintian"
# lintian does not want to run as root; as root it runs as nobody.
chmod 755 "$work" "$work/package"
chmod 644 "$deb"
lint=(lintian --info --display-info --fail-on error,warning --tag-display-limit 0 "$deb")
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  lint=(env HOME="$work" setpriv --reuid=nobody --regid=nogroup --clear-groups "${lint[@]}")
fi
"${lint[@]}" | tee "$work/lintian.txt"
if grep -q 'hardening-' "$work/lintian.txt"; then
  echo "FAIL: lintian reports a hardening tag"
  exit 1
fi
echo "lintian: no error, no warning, no hardening tag; overridden, with the reasons in"
echo "packaging/lintian-overrides:"
grep -v '^#' "$root/packaging/lintian-overrides"

step "install into a scratch root"
scratch=$work/root
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
dpkg=(dpkg --root="$scratch" --log=/dev/null --force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || dpkg+=(--force-not-root)
"${dpkg[@]}" --install "$deb" 2>&1 | grep -v -e 'dependency problems' -e ' depends on ' \
  -e 'is not installed' || true
dpkg-query --admindir="$scratch/var/lib/dpkg" -W -f='${Status}\n' keldo-converter |
  grep -qx 'install ok installed'
for program in tavrune tavrune-convert keldo-sample; do
  "$scratch/usr/bin/$program" --version
done
for page in tavrune tavrune-convert keldo-sample; do
  test -s "$scratch/usr/share/man/man1/$page.1.gz"
done
test -s "$scratch/usr/share/doc/keldo-converter/copyright"
"$root/scripts/validate_desktop_files.sh" "$scratch/usr/share/applications/tavrune.desktop" \
  "$(ls "$scratch"/usr/share/metainfo/*.metainfo.xml)"
echo "installed: $(dpkg-query --admindir="$scratch/var/lib/dpkg" -L keldo-converter | wc -l) paths"

step "purge"
"${dpkg[@]}" --purge keldo-converter
left=$(find "$scratch" -path "$scratch/var/lib/dpkg" -prune -o ! -type d -print)
if [ -n "$left" ]; then
  echo "FAIL: left after the purge:"
  echo "$left"
  exit 1
fi
if dpkg-query --admindir="$scratch/var/lib/dpkg" -W keldo-converter >/dev/null 2>&1; then
  echo "FAIL: dpkg still knows keldo-converter after the purge"
  exit 1
fi
echo "purged: nothing of the package is left"
