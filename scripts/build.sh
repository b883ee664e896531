#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [--target NAME]... DIR [cmake options...]
# With --target, builds only the named targets (those this configuration has); otherwise everything.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
while [[ ${1:-} == --target ]]; do
  targets+=("$2")
  shift 2
done
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
# ccache keeps compiled objects between runs and between clones of the same tree.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the tree and no working folder in the hash: another clone hits the cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=true
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
fi
if ((${#targets[@]} == 0)); then
  cmake --build "$dir" -j "$jobs"
  exit 0
fi
# A configuration without the window (or without the map-data builder) lacks some targets.
known=$(ninja -C "$dir" -t targets all 2>/dev/null | sed -n 's/^\([^:]*\):.*/\1/p')
wanted=()
for t in "${targets[@]}"; do
  if grep -qxF -- "$t" <<<"$known"; then wanted+=("$t"); fi
done
if ((${#wanted[@]} == 0)); then
  echo "build.sh: $dir has none of the targets ${targets[*]}" >&2
  exit 1
fi
cmake --build "$dir" -j "$jobs" --target "${wanted[@]}"
