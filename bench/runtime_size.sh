#!/usr/bin/env bash
# Size of keelhold-setup.exe with each size lever turned on in turn, in release
# trees of their own (build/size-*). Not a test: it prints figures.
#   bench/runtime_size.sh
# The icon lever is not a switch: compare with the .ico of an older commit
# (git show <commit>:ui/resources/keelhold-setup.ico) to measure it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${KH_JOBS:-3}

measure() {  # name, cmake options...
  local name=$1; shift
  local tree=build/size-$name
  cmake -S . -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel "$@" >/dev/null
  cmake --build "$tree" --target keelhold-setup -j "$jobs" >/dev/null 2>&1
  printf '%-36s %9d bytes\n' "$name" "$(stat -c %s "$tree/bin/keelhold-setup.exe")"
}

measure "plain" -DKH_RUNTIME_NO_EH=OFF -DKH_RUNTIME_LTO=OFF
measure "no-eh" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=OFF
measure "no-eh-lto" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=ON
