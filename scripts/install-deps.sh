#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the desktop program
# need. Safe to run again; does nothing that needs a network beyond apt.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth imagemagick openbox
  # The desktop tests (the native window and the Windows one under wine)
  # find, click and close windows with these.
  xdotool wmctrl x11-utils
  fp-compiler
  clang libclang-rt-14-dev clang-tidy clang-format
  valgrind strace util-linux
  dpkg-dev file
  lintian appstream desktop-file-utils gzip mmdebstrap bash-completion
  # The cross presets: windows (mingw-w64 GCC, posix threads; tests under
  # wine), arm64 (aarch64 GCC) and s390x (big-endian; both tests under
  # qemu-user), all with GoogleTest built from its source package.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  # The Windows packages (NSIS installer, ZIP), checked under wine.
  nsis zip unzip
  g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
  googletest
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
