#!/usr/bin/env bash
# Kivora build script.
#   ./build.sh build   install missing packages, build build/game/kivora and its data
#   ./build.sh run     the same, then start the program
#   ./build.sh test    build under AddressSanitizer + UBSan, run every test headless,
#                      the network tests under ThreadSanitizer, then run each fuzz
#                      target briefly over its saved corpus
set -euo pipefail
cd "$(dirname "$0")"
ROOT="$(pwd)"
JOBS="$(nproc 2>/dev/null || echo 4)"
FUZZ_SECONDS="${FUZZ_SECONDS:-15}"
# A compiler cache, where one is installed, makes rebuilds of other checkouts quick.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

PACKAGES=(build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libegl-dev libgl-dev libegl1-mesa-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev
  libstb-dev libjpeg62-turbo-dev libsquish-dev libsodium-dev libogg-dev libvorbis-dev
  libfreetype-dev fonts-dejavu-core xvfb xauth mesa-utils)

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are needed: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

build_release() {
  cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKIVORA_GAME_DIR="$ROOT/build/game" -DKIVORA_TESTS=OFF -DKIVORA_BENCH=ON "${LAUNCHER[@]}" >/dev/null
  cmake --build "$ROOT/build/release" -j "$JOBS"
  # The command line takes its information options only after a start
  # parameter, so a first run from the build is put in a window here.
  if [ ! -e "$ROOT/build/game/cfg.txt" ]; then
    printf 'Start Windowed 1\r\n' > "$ROOT/build/game/cfg.txt"
  fi
}

XVFB_SCREEN="-screen 0 1280x1024x24"

# The real-window tests get GL from the X server's GLX (Mesa under Xvfb) or,
# on a server without GLX, a window without GL: the log says which.
report_x_renderer() {
  local renderer
  renderer="$(xvfb-run -a -s "$XVFB_SCREEN" glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')"
  echo "GL renderer of the real-window tests under Xvfb: ${renderer:-none (no GLX)}"
}

run_tests() {
  report_x_renderer
  cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKIVORA_SANITIZE=ON -DKIVORA_BENCH=ON "${LAUNCHER[@]}" >/dev/null
  cmake --build "$ROOT/build/asan" -j "$JOBS"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan_suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy KIVORA_NONINTERACTIVE=1
  (cd "$ROOT/build/asan" && xvfb-run -a -s "$XVFB_SCREEN" \
      ctest --output-on-failure -j "$JOBS" --timeout 600)

  # The network's tests (connect threads, the table lock, the processes of the
  # lockstep run) once more under ThreadSanitizer.
  cmake -S "$ROOT" -B "$ROOT/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DKIVORA_SANITIZE=OFF -DKIVORA_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
  cmake --build "$ROOT/build/tsan" -j "$JOBS" --target test_net
  (cd "$ROOT/build/tsan" && TSAN_OPTIONS="halt_on_error=1" ./test_net)

  cmake -S "$ROOT" -B "$ROOT/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKIVORA_FUZZ=ON -DKIVORA_TESTS=OFF -DKIVORA_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
  cmake --build "$ROOT/build/fuzz" -j "$JOBS"
  local ran=0
  for f in "$ROOT"/build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name; name="$(basename "$f")"; name="${name#fuzz_}"
    local work; work="$(mktemp -d)"
    if [ -d "$ROOT/fuzz/corpus/$name" ]; then cp -r "$ROOT/fuzz/corpus/$name/." "$work/"; fi
    echo "fuzz $name for ${FUZZ_SECONDS}s"
    (cd "$work" && "$f" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1) || { cat "$work.log"; echo "fuzz $name FAILED"; exit 1; }
    rm -rf "$work" "$work.log"
    ran=$((ran + 1))
  done
  echo "fuzz: $ran targets ran clean"
}

case "${1:-}" in
  build) ensure_packages; build_release ;;
  run)   ensure_packages; build_release; shift; exec "$ROOT/build/game/kivora" "$@" ;;
  test)  ensure_packages; run_tests ;;
  *) echo "usage: $0 build|run|test" >&2; exit 2 ;;
esac
