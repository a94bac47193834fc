#!/usr/bin/env bash
# Builds the Debian packages of a configured and built tree and checks them:
#   1. cpack -G DEB: keldo-converter-cli (tavrune-convert, keldo-sample) and
#      keldo-converter (the window program, on keldo-converter-cli of the
#      same version);
#   2. the cli package depends on no Qt, X, Wayland or GL library;
#   3. lintian on each: no error, no warning, and no hardening tag among its
#      informational ones; the overrides, each with its written reason, are
#      in packaging/lintian-overrides-* and listed here;
#   4. installs the cli package alone into a new scratch root with dpkg (its
#      dependencies are those of the build machine, so they are not checked
#      there), runs its programs' --version, then adds the window package,
#      runs tavrune --version, validates the installed desktop entry and
#      metainfo, then purges both and expects nothing of them to remain.
#
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf -- '--- %s\n' "$*"; }
fail() { echo "FAIL: $*"; exit 1; }

step "cpack"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
cli=$(ls "$work"/package/keldo-converter-cli_*.deb)
gui=$(ls "$work"/package/keldo-converter_*.deb)
version=$(dpkg-deb --field "$cli" Version)
for deb in "$cli" "$gui"; do
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
  for field in Package Version Architecture Maintainer Homepage Section Depends; do
    echo "  $field: $(dpkg-deb --field "$deb" "$field")"
  done
done

step "dependencies"
cli_depends=$(dpkg-deb --field "$cli" Depends)
if grep -Eio 'qt[0-9a-z-]*|libx[a-z0-9-]*|libwayland[a-z0-9-]*|lib(e?gl|opengl|glx|egl)[a-z0-9-]*|mesa[a-z0-9-]*|xcb[a-z0-9-]*' \
     <<<"$cli_depends"; then
  fail "keldo-converter-cli depends on a Qt, X or GL library: $cli_depends"
fi
echo "keldo-converter-cli depends on no Qt, X or GL library"
gui_depends=$(dpkg-deb --field "$gui" Depends)
grep -Fq "keldo-converter-cli (= $version)" <<<"$gui_depends" ||
  fail "keldo-converter does not depend on keldo-converter-cli (= $version): $gui_depends"
echo "keldo-converter depends on keldo-converter-cli (= $version)"

step "lintian"
# lintian does not want to run as root; as root it runs as nobody.
chmod 755 "$work" "$work/package"
chmod 644 "$cli" "$gui"
lint=(lintian --info --display-info --fail-on error,warning --tag-display-limit 0 "$cli" "$gui")
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  lint=(env HOME="$work" setpriv --reuid=nobody --regid=nogroup --clear-groups "${lint[@]}")
fi
"${lint[@]}" | tee "$work/lintian.txt"
if grep -q 'hardening-' "$work/lintian.txt"; then
  fail "lintian reports a hardening tag"
fi
echo "lintian: no error, no warning, no hardening tag; overridden, with the reasons in"
echo "packaging/lintian-overrides-*:"
grep -hv '^#' "$root"/packaging/lintian-overrides-*

step "install into a scratch root"
scratch=$work/root
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
dpkg=(dpkg --root="$scratch" --log=/dev/null --force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || dpkg+=(--force-not-root)
install_package() {
  "${dpkg[@]}" --install "$@" 2>&1 | grep -v -e 'dependency problems' -e ' depends on ' \
    -e 'is not installed' || true
}
installed() {
  dpkg-query --admindir="$scratch/var/lib/dpkg" -W -f='${Status}\n' "$1" 2>/dev/null |
    grep -qx 'install ok installed'
}
install_package "$cli"
installed keldo-converter-cli || fail "keldo-converter-cli did not install"
for program in tavrune-convert keldo-sample; do
  "$scratch/usr/bin/$program" --version
  test -s "$scratch/usr/share/man/man1/$program.1.gz"
done
test ! -e "$scratch/usr/bin/tavrune" || fail "keldo-converter-cli holds tavrune"
test -s "$scratch/usr/share/doc/keldo-converter-cli/copyright"
test -s "$scratch/usr/share/doc/keldo-converter-cli/README.md.gz"
test -s "$scratch/usr/share/doc/keldo-converter-cli/guarantees.md.gz"
install_package "$gui"
installed keldo-converter || fail "keldo-converter did not install"
"$scratch/usr/bin/tavrune" --version
test -s "$scratch/usr/share/man/man1/tavrune.1.gz"
test -s "$scratch/usr/share/doc/keldo-converter/copyright"
"$root/scripts/validate_desktop_files.sh" "$scratch/usr/share/applications/tavrune.desktop" \
  "$(ls "$scratch"/usr/share/metainfo/*.metainfo.xml)"
for package in keldo-converter-cli keldo-converter; do
  echo "$package: $(dpkg-query --admindir="$scratch/var/lib/dpkg" -L "$package" | wc -l) paths"
done

step "purge"
"${dpkg[@]}" --purge keldo-converter keldo-converter-cli
left=$(find "$scratch" -path "$scratch/var/lib/dpkg" -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after the purge:"$'\n'"$left"
for package in keldo-converter-cli keldo-converter; do
  if dpkg-query --admindir="$scratch/var/lib/dpkg" -W "$package" >/dev/null 2>&1; then
    fail "dpkg still knows $package after the purge"
  fi
done
echo "purged: nothing of the packages is left"
