// Check values over a 1 MB buffer: the whole-block form and a running register.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame/crc.h"

// A fixed seed gives the same bytes in every run, so timings compare like with like. The top byte
// is taken because the low bits of such a generator repeat after short periods.
static std::vector<unsigned char> Megabyte() {
  std::vector<unsigned char> data(1 << 20);
  uint32_t x = 1;
  for (auto& b : data) {
    x = x * 1664525u + 1013904223u;
    b = (unsigned char)(x >> 24);
  }
  return data;
}

static void BM_Crc32Block1MB(benchmark::State& state) {
  BuildCrcTable();
  std::vector<unsigned char> data = Megabyte();
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Block(data.data(), (int)data.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_Crc32Block1MB);

static void BM_CrcAddBytes1MB(benchmark::State& state) {
  BuildCrcTable();
  std::vector<unsigned char> data = Megabyte();
  uint32_t reg = 0;
  for (auto _ : state) {
    // The register carries over from pass to pass, so each call depends on the result of the one
    // before.
    reg = CrcAddBytes(reg, data.data(), (int)data.size());
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_CrcAddBytes1MB);

BENCHMARK_MAIN();
