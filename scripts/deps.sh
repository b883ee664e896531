#!/usr/bin/env bash
# Installs the Debian packages Brackwold builds and tests with, when any is missing.
# Works as root or through sudo; does nothing when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3 git ccache
  qt6-base-dev libgl-dev libtiff-dev libexpat1-dev
  libproj-dev proj-data gmt gmt-gshhg-full
  libprotozero-dev libsqlite3-dev liblzma-dev
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xdg-utils fonts-dejavu-core libxml2-utils poppler-utils
  dpkg-dev file scdoc lintian desktop-file-utils appstream
)
if [[ -n "${BRACKWOLD_EXTRA_PACKAGES:-}" ]]; then
  read -r -a extra <<<"$BRACKWOLD_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
sudo_=()
if [[ $(id -u) != 0 ]]; then sudo_=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
