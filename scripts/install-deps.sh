#!/bin/sh
# Installs every Debian package that building, playing and testing Kelvara need
# (clang builds the fuzz targets of scripts/fuzz.sh).
# Does nothing when they are all present. (espeak-ng speaks the start
# countdown into the generated sounds; without it they are tones. The install
# test checks the desktop entry, metainfo and manual page with
# desktop-file-validate, appstreamcli and mandoc. The EGL and OpenGL headers and
# Mesa's EGL and DRI drivers let bench_llvmpipe_compare draw its reference pictures
# with llvmpipe.) Runs apt-get as root, or through sudo.
set -eu

PACKAGES="g++ clang libclang-rt-dev make cmake pkg-config libsdl2-dev libfreetype-dev libpng-dev fonts-dejavu-core
libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth espeak-ng
desktop-file-utils appstream mandoc
libegl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
