#!/usr/bin/env bash
# Size of keelhold-setup.exe with each size lever turned on in turn, in release
# trees of their own (build/size-*). Not a test: it prints figures.
#   bench/runtime_size.sh
# The resource and number-text levers are not switches: build an older commit
# to measure them. bench/runtime_breakdown.py shows where the bytes go.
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
  printf '%-40s %9d bytes\n' "$name" "$(stat -c %s "$tree/bin/keelhold-setup.exe")"
}

off="-DKH_RUNTIME_LEAN_INLINING=OFF -DKH_RUNTIME_NO_EH_FRAME=OFF"
measure "plain" -DKH_RUNTIME_NO_EH=OFF -DKH_RUNTIME_LTO=OFF $off
measure "no-eh" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=OFF $off
measure "no-eh-lto" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=ON $off
measure "no-eh-lto-lean-inlining" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=ON \
  -DKH_RUNTIME_LEAN_INLINING=ON -DKH_RUNTIME_NO_EH_FRAME=OFF
measure "no-eh-lto-lean-inlining-no-eh-frame" -DKH_RUNTIME_NO_EH=ON -DKH_RUNTIME_LTO=ON \
  -DKH_RUNTIME_LEAN_INLINING=ON -DKH_RUNTIME_NO_EH_FRAME=ON
