#!/usr/bin/env bash
# Installs the Debian packages the build, tests and tools need, and only
# when something is missing. Runs non-interactively (as root, or with sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libjpeg62-turbo-dev libjpeg-turbo-progs
  fonts-liberation fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev gifsicle giflib-tools fd-find
  clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick desktop-file-utils util-linux hyperfine bc ccache xdotool
  qt6-image-formats-plugins
  lintian appstream groff-base man-db dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
