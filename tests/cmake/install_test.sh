#!/bin/sh
# A plain install of the built tree (cmake --install) holds the programs and
# their files but nothing only a Debian package wants: no changelog, no
# lintian overrides. Each component installs only its own files.
#
#   install_test.sh BUILD_DIR CONFIG
set -eu
build=$1
config=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --config "$config" --prefix "$work/all" >/dev/null
for debian_only in share/lintian share/doc/keldo-converter-cli/changelog.gz \
                   share/doc/keldo-converter/changelog.gz; do
  if [ -e "$work/all/$debian_only" ]; then fail "installed $debian_only"; fi
done
for wanted in bin/tavrune-convert bin/keldo-sample share/doc/keldo-converter-cli/copyright \
              share/man/man1/tavrune-convert.1.gz share/bash-completion/completions/tavrune-convert \
              share/bash-completion/completions/keldo-sample; do
  [ -e "$work/all/$wanted" ] || fail "did not install $wanted"
done
cmake --install "$build" --config "$config" --prefix "$work/cli" --component keldo_cli >/dev/null
[ -e "$work/cli/bin/tavrune-convert" ] || fail "the keldo_cli component lacks tavrune-convert"
if [ -e "$work/cli/bin/tavrune" ] || [ -e "$work/cli/share/applications" ]; then
  fail "the keldo_cli component holds the window program's files"
fi
echo "installed without the Debian package's own files; keldo_cli holds no window program"
