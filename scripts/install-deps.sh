#!/usr/bin/env bash
# Installs what the project needs from Debian's packages (Debian 12), as root or
# through sudo. Packages already installed are left alone, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libpng-dev libjpeg-dev libcli11-dev libgif-dev libpixman-1-dev libimagequant-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-image-dev libavcodec-dev
  libavformat-dev libswscale-dev libavutil-dev libadplug-dev
  xvfb xdotool imagemagick x11-utils python3 python3-pil openbox
  clang clang-format clang-tidy libclang-rt-14-dev g++-aarch64-linux-gnu dpkg-dev valgrind
  libdw-dev libchafa-dev doxygen help2man lintian libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core console-setup-linux
  emscripten chromium chromium-driver python3-selenium
  qemu-user
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
