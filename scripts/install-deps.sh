#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the tools and the benchmarks need.
# A quick no-op when all of them are present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # OpenGL on Mesa's software renderer
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  # platform stand-ins
  libsdl2-dev libgtk-3-dev libmpg123-dev libkissfft-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # images
  libjpeg62-turbo-dev libpng-dev
  # the sample data set's pictures: text set with pango over cairo, in DejaVu
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  # fixture writers and references
  libmp3lame-dev unar libunarr-dev
  # end-to-end tests
  xvfb xauth xdotool x11-utils x11-apps imagemagick procps libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
