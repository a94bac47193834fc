#!/usr/bin/env bash
# Builds the Debian packages of a configured and built tree and checks them:
#   1. cpack -G DEB: keldo-converter-cli (tavrune-convert, keldo-sample) and
#      keldo-converter (the window program, on keldo-converter-cli of the
#      same version);
#   2. the cli package depends on no Qt, X, Wayland or GL library;
#   3. lintian on each: no error, no warning, and no hardening tag among its
#      informational ones; the overrides, each with its written reason, are
#      in packaging/lintian-overrides-* and listed here;
#   4. in a fresh root of this Debian release (mmdebstrap), installs the cli
#      package alone with apt-get install ./PACKAGE.deb, its dependencies
#      from the archive, runs its programs' --version, then adds the window
#      package, runs tavrune --version, validates the installed desktop
#      entry and metainfo, then purges both and expects nothing of them to
#      remain.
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
chmod 755 "$work"
"$root/scripts/lint-packages.sh" "$cli" "$gui"
echo "lintian: no error, no warning, no hardening tag; overridden, with the reasons in"
echo "packaging/lintian-overrides-*:"
grep -hv '^#' "$root"/packaging/lintian-overrides-*

step "install into a fresh Debian root"
# A minimal root of this machine's Debian release (mmdebstrap, from the
# archive), where apt installs each package with the dependencies it
# declares and nothing else: a missing or wrong one fails here.
[ "$(id -u)" -eq 0 ] || fail "installing into a fresh root needs root (mmdebstrap, chroot)"
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/install-deps.sh)"
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
scratch=$work/root
mmdebstrap --quiet --variant=apt "$suite" "$scratch"
mkdir "$scratch/packages"
in_root() { chroot "$scratch" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
# mmdebstrap leaves no package lists behind.
in_root apt-get update -q >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get update failed"; }
cp "$cli" "$gui" "$scratch/packages/"
apt_install() {
  in_root apt-get install -y -q --no-install-recommends "/packages/$(basename "$1")" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install ./$(basename "$1") failed"; }
}
installed() {
  in_root dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qx 'install ok installed'
}
apt_install "$cli"
installed keldo-converter-cli || fail "keldo-converter-cli did not install"
for program in tavrune-convert keldo-sample; do
  in_root "$program" --version | head -1
  test -s "$scratch/usr/share/man/man1/$program.1.gz"
  test -s "$scratch/usr/share/bash-completion/completions/$program"
done
test ! -e "$scratch/usr/bin/tavrune" || fail "keldo-converter-cli holds tavrune"
test -s "$scratch/usr/share/doc/keldo-converter-cli/copyright"
test -s "$scratch/usr/share/doc/keldo-converter-cli/README.md.gz"
test -s "$scratch/usr/share/doc/keldo-converter-cli/guarantees.md.gz"
apt_install "$gui"
installed keldo-converter || fail "keldo-converter did not install"
in_root tavrune --version | head -1
test -s "$scratch/usr/share/man/man1/tavrune.1.gz"
test -s "$scratch/usr/share/bash-completion/completions/tavrune"
test -s "$scratch/usr/share/doc/keldo-converter/copyright"
"$root/scripts/validate_desktop_files.sh" "$(ls "$scratch"/usr/share/applications/*.desktop)" \
  "$(ls "$scratch"/usr/share/metainfo/*.metainfo.xml)"
: >"$work/paths"
for package in keldo-converter-cli keldo-converter; do
  in_root dpkg-query -L "$package" >"$work/paths-$package"
  echo "$package: $(wc -l <"$work/paths-$package") paths"
  cat "$work/paths-$package" >>"$work/paths"
done

step "purge"
in_root apt-get purge -y -q keldo-converter keldo-converter-cli >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get purge failed"; }
# Every file of the packages is gone, and every folder only they had.
left=
while IFS= read -r path; do
  [ "$path" != /. ] || continue
  if [ -e "$scratch$path" ] && ! [ -d "$scratch$path" ] ||
     { [ -d "$scratch$path" ] && [ -z "$(ls -A "$scratch$path")" ]; }; then
    left+="$path"$'\n'
  fi
done <"$work/paths"
for folder in /usr/share/doc/keldo-converter-cli /usr/share/doc/keldo-converter; do
  [ ! -e "$scratch$folder" ] || left+="$folder"$'\n'
done
[ -z "$left" ] || fail "left after the purge:"$'\n'"$left"
for package in keldo-converter-cli keldo-converter; do
  if in_root dpkg-query -W "$package" >/dev/null 2>&1; then
    fail "dpkg still knows $package after the purge"
  fi
done
echo "purged: nothing of the packages is left"
