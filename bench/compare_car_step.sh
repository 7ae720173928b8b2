#!/usr/bin/env bash
# Compares bench_car_step of this checkout with that of an earlier commit on
# one core: builds both in release (the named commit from `git archive` into
# build/compare/<commit>), then runs them alternately and prints the median
# simulated seconds per CPU second of each grid and their ratio (this
# checkout over the other). Last, whether both step the cars bit for bit
# alike: this checkout's bench/car_state_hash.cpp, built on both sides (a copy
# goes into the other commit's unpacked tree), prints the same lines.
#   bench/compare_car_step.sh [commit] [rounds] [core]
# defaults: 9f2b2e8, 7 rounds, core 2. JOBS sets the build's parallelism (4),
# GRIDS the benchmarks compared ("SpreadGrid24 PackedGrid24"), which both
# commits must have.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
COMMIT="${1:-9f2b2e8}"
ROUNDS="${2:-7}"
CORE="${3:-2}"
JOBS="${JOBS:-4}"
GRIDS="${GRIDS:-SpreadGrid24 PackedGrid24}"
SHA="$(git rev-parse --short=12 "$COMMIT^{commit}")"

LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Configures and builds the benchmark and the game data it loads.
build_bench() {
  local src="$1" out="$2"
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVORA_TESTS=OFF -DKIVORA_BENCH=ON \
    -DKIVORA_GAME_DIR="$out/game" "${LAUNCHER[@]}" >/dev/null
  cmake --build "$out" -j "$JOBS" --target bench_car_step game_data >/dev/null
}

OTHER="$ROOT/build/compare/$SHA"
if [ ! -d "$OTHER/src" ]; then
  rm -rf "$OTHER"
  mkdir -p "$OTHER/unpacking"
  git archive "$SHA" | tar -x -C "$OTHER/unpacking"
  mv "$OTHER/unpacking" "$OTHER/src"
fi
echo "building $SHA and this checkout" >&2
build_bench "$OTHER/src" "$OTHER/build"
build_bench "$ROOT" "$ROOT/build/compare/current"

# The state hash lines of a side; nothing when the program does not build there.
state_hashes() {
  local out="$1"
  if cmake --build "$out" -j "$JOBS" --target bench_car_state_hash >/dev/null 2>&1; then
    "$out/bench/bench_car_state_hash" || true
  fi
}
cp "$ROOT/bench/car_state_hash.cpp" "$OTHER/src/bench/car_state_hash.cpp"

RESULTS="$(mktemp)"
trap 'rm -f "$RESULTS"' EXIT
# One run of a side: a line "<side> <benchmark> <sim s per CPU s>" per grid.
run_side() {
  local side="$1" exe="$2"
  taskset -c "$CORE" "$exe" --benchmark_filter="^(${GRIDS// /|})/" --benchmark_format=csv 2>/dev/null |
    awk -F, -v side="$side" 'NR > 1 && $1 ~ /\// { gsub(/"/, "", $1); sub(/\/.*/, "", $1); print side, $1, $NF }' >>"$RESULTS"
}
for ((i = 1; i <= ROUNDS; ++i)); do
  echo "round $i of $ROUNDS" >&2
  run_side other "$OTHER/build/bench/bench_car_step"
  run_side current "$ROOT/build/compare/current/bench/bench_car_step"
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else if (NR) print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-14s %12s %12s %7s   (sim s per CPU s, median of %d, core %s)\n' grid "$SHA" current ratio "$ROUNDS" "$CORE"
for grid in $GRIDS; do
  old="$(awk -v g="$grid" '$1 == "other" && $2 == g { print $3 }' "$RESULTS" | median)"
  new="$(awk -v g="$grid" '$1 == "current" && $2 == g { print $3 }' "$RESULTS" | median)"
  if [ -z "$old" ] || [ -z "$new" ]; then
    echo "$grid: no figures from $([ -z "$old" ] && echo "$SHA" || echo "this checkout")" >&2
    exit 1
  fi
  awk -v g="$grid" -v o="$old" -v n="$new" 'BEGIN { printf "%-14s %12.2f %12.2f %7.3f\n", g, o, n, n / o }'
done

OTHER_HASHES="$(state_hashes "$OTHER/build")"
CURRENT_HASHES="$(state_hashes "$ROOT/build/compare/current")"
if [ -z "$OTHER_HASHES" ] || [ -z "$CURRENT_HASHES" ]; then
  echo "state hashes: the hash program does not build on $([ -z "$OTHER_HASHES" ] && echo "$SHA" || echo "this checkout")"
elif [ "$OTHER_HASHES" = "$CURRENT_HASHES" ]; then
  echo "state hashes: the same (both step the cars bit for bit alike)"
else
  echo "state hashes differ:"
  diff <(echo "$OTHER_HASHES") <(echo "$CURRENT_HASHES") || true
fi
