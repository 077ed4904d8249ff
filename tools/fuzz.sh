#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in ./build-fuzz
# and runs each for a fixed number of inputs, starting from its seed corpus
# in tests/fuzz/corpus. New inputs the fuzzer keeps go to a temporary folder,
# never into the repository. Usage: tools/fuzz.sh [RUNS]  (default 20000)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-20000}
source "$root/tools/setup.sh"
corvale_install_packages fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVALE_FUZZ=ON -DCORVALE_BUILD_TESTS=OFF -DCORVALE_BUILD_BENCH=OFF \
  -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF -Wno-dev >/dev/null
targets=(fuzz_inifile fuzz_numbertext fuzz_caseline fuzz_versionpage)
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target "${targets[@]}" -- --no-print-directory -s

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  echo "== $target: $runs inputs"
  if ! "$root/build-fuzz/tests/fuzz/$target" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target-" "$work/$target" "$root/tests/fuzz/corpus/${target#fuzz_}" \
      2>"$work/$target.log"; then
    status=1
    tail -n 40 "$work/$target.log"
    cp "$work/$target"-* "$root/build-fuzz/" 2>/dev/null || true
  fi
  grep -E '^(Done|#[0-9]+ +DONE)' "$work/$target.log" || true
done
exit $status
