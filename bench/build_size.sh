#!/usr/bin/env bash
# Build time and installer size of keelhold-build, at each package.level,
# against makensis for the same payload: a generated one (default 200 MB: many
# small text-like files and a few large ones, half of them incompressible), or
# a folder of real files, such as the PE files of Wine's Windows DLLs. Not a
# test: it prints figures.
#   bench/build_size.sh [payload-MB | payload-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=${KH_BENCH_DIR:-/tmp/kh-bench-build}
mkdir -p "$work"
if [ -d "${1:-}" ]; then
  payload=$(cd "$1" && pwd)
  megabytes=given
else
  megabytes=${1:-200}
  payload=$work/payload
fi

# The release builder, the one users run (scripts/build makes it).
builder=$root/build/release/bin/keelhold-build
runtime=$root/build/windows/bin/keelhold-setup.exe
[ -x "$builder" ] && [ -f "$runtime" ] || { echo "build the trees first (scripts/build)"; exit 1; }

if [ "$megabytes" != given ] && [ ! -f "$payload/.complete-$megabytes" ]; then
  rm -rf "$payload"
  python3 - "$payload" "$megabytes" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2]) << 20
rng = random.Random(20261218)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 10)))
         for _ in range(4000)]
def text(n):
    out, size = [], 0
    while size < n:
        line = ' '.join(rng.choice(words) for _ in range(rng.randint(4, 14))) + '\r\n'
        out.append(line)
        size += len(line)
    return ''.join(out).encode()[:n]
small_budget = total // 5        # 20 %: 2,000-odd small files in nested folders
written, i = 0, 0
while written < small_budget:
    folder = os.path.join(root, 'docs', 'part%02d' % (i % 40), 'sub%d' % (i % 7))
    os.makedirs(folder, exist_ok=True)
    n = rng.randint(1024, 40 * 1024)
    with open(os.path.join(folder, 'file%05d.txt' % i), 'wb') as f:
        f.write(text(n))
    written += n
    i += 1
big = (total - written) // 10    # 80 %: ten large files, half text, half random
os.makedirs(os.path.join(root, 'data'), exist_ok=True)
for j in range(10):
    with open(os.path.join(root, 'data', 'blob%d.bin' % j), 'wb') as f:
        f.write(text(big) if j % 2 == 0 else rng.randbytes(big))
open(os.path.join(root, '.complete-%d' % (total >> 20)), 'w').close()
PY
fi
files=$(find "$payload" -type f ! -name '.complete-*' | wc -l)
bytes=$(find "$payload" -type f ! -name '.complete-*' -printf '%s\n' | awk '{s+=$1} END {print s}')

for level in fast default max; do
  cat > "$work/bench-$level.toml" <<TOML
[product]
name = "Bench Product"
version = "1.0"
[package]
level = "$level"
[[files]]
source = "$payload"
exclude = [".complete-*"]
TOML
done

cat > "$work/bench.nsi" <<NSI
Unicode true
SetCompressor zlib
OutFile "$work/nsis-setup.exe"
InstallDir "\$PROGRAMFILES\\Bench Product"
RequestExecutionLevel admin
Page directory
Page instfiles
Section
  SetOutPath "\$INSTDIR"
  File /r /x .complete-* "$payload/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
SectionEnd
Section Uninstall
  RMDir /r "\$INSTDIR"
SectionEnd
NSI
sed 's/^SetCompressor zlib/SetCompressor \/SOLID lzma/; s/nsis-setup.exe/nsis-lzma-setup.exe/' \
  "$work/bench.nsi" > "$work/bench-lzma.nsi"

measure() {  # label command... -> "label peak-KiB seconds"
  sync
  /usr/bin/time -f "%M %e" -o "$work/time.txt" "${@:2}" >/dev/null
  echo "$1 $(cat "$work/time.txt")"
}

echo "payload: $files files, $bytes bytes; $(nproc) cores"
t_kh=$(measure kh "$builder" build "$work/bench-default.toml" -o "$work/kh-setup.exe" --runtime "$runtime" --quiet)
t_kh2=$(measure kh "$builder" build "$work/bench-default.toml" -o "$work/kh-setup2.exe" --runtime "$runtime" --quiet)
cmp -s "$work/kh-setup.exe" "$work/kh-setup2.exe" && same=identical || same=DIFFERENT
t_fast=$(measure kh "$builder" build "$work/bench-fast.toml" -o "$work/kh-fast-setup.exe" --runtime "$runtime" --quiet)
t_max=$(measure kh "$builder" build "$work/bench-max.toml" -o "$work/kh-max-setup.exe" --runtime "$runtime" --quiet)
t_ns=$(measure nsis makensis -V1 "$work/bench.nsi")
# Solid LZMA is single-threaded and takes minutes: only on request.
[ -n "${KH_BENCH_LZMA:-}" ] && t_nl=$(measure nsis-lzma makensis -V1 "$work/bench-lzma.nsi")

size() { stat -c %s "$1"; }
row() {  # label measure-line file
  local fields=($2)
  printf '%-36s %8.2f s %7d MiB peak %14d bytes  %5.1f %% of payload\n' "$1" "${fields[2]}" \
    "$((fields[1] / 1024))" "$(size "$3")" "$(echo "100 * $(size "$3") / $bytes" | bc -l)"
}
echo
row "keelhold-build fast (zlib 1)" "$t_fast" "$work/kh-fast-setup.exe"
row "keelhold-build (zlib 9)" "$t_kh" "$work/kh-setup.exe"
row "keelhold-build, again" "$t_kh2" "$work/kh-setup2.exe"
row "keelhold-build max (libdeflate 12)" "$t_max" "$work/kh-max-setup.exe"
row "makensis (zlib)" "$t_ns" "$work/nsis-setup.exe"
[ -n "${KH_BENCH_LZMA:-}" ] && row "makensis (/SOLID lzma)" "$t_nl" "$work/nsis-lzma-setup.exe"
echo
echo "two keelhold-build runs: $same"
printf 'build time ratio keelhold/makensis-zlib: %.2f\n' "$(echo "${t_kh##* } / ${t_ns##* }" | bc -l)"
printf 'size ratio keelhold/makensis-zlib: %.3f\n' "$(echo "$(size "$work/kh-setup.exe") / $(size "$work/nsis-setup.exe")" | bc -l)"
printf 'size ratio max/default: %.3f, time ratio max/default: %.2f\n' \
  "$(echo "$(size "$work/kh-max-setup.exe") / $(size "$work/kh-setup.exe")" | bc -l)" \
  "$(echo "${t_max##* } / ${t_kh##* }" | bc -l)"
