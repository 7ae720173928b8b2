// CPU cost of the mixing stream: eight cars round the listener (the five
// nearest heard in full: V8s on the throttle, tyres sliding, wind), the echo
// lines fed from a path node, the cockpit filter and queued interface
// sounds; one block of 441 frames is 10 ms of sound, so the time of a block
// x 100 is the share of one core. Allocations made while mixing are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/config_keys.h"
#include "platform/audio_device.h"
#include "platform/paths.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "sound/car_sound.h"
#include "sound/car_sound_scene.h"
#include "sound/interface_sound.h"
#include "sound/sample_table.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"
#include "test_support/car_drive.h"

static std::atomic<long> Allocations;
// The replaced operators pair malloc with free among themselves; GCC cannot
// see that and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  ++Allocations;
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

uint8_t EchoTable[128];
const uint8_t* TableOf(const TrackPath*, int) { return EchoTable; }

void MixScene(benchmark::State& state) {
  SetProgramFolder(KIVORA_GAME_DIR);
  AudioUseTestBackend(1);
  SetCarSoundVolume(15);
  SetInterfaceVolume(10);
  InitSound();
  LoadInterfaceSamples();
  CarDrive drive;
  Race race;
  race.SlotCount = 8;
  // The V8 of the table: the first car with eight cylinders, else car 0.
  int v8 = 0;
  for (int i = 0; i < 19; ++i) {
    Car* c = drive.AddCar(i);
    if (c && c->CarEngine.Cylinders == 8) {
      v8 = i;
      break;
    }
  }
  for (auto& car : drive.Cars) drive.Scene.List.Remove(car.get());
  drive.Cars.clear();
  for (int i = 0; i < 8; ++i) {
    const float angle = 0.785f * (float)i, distance = 4.0f + 6.0f * (float)i;
    Car* car = drive.AddCar(v8, distance * std::sin(angle), distance * std::cos(angle));
    if (!car) {
      state.SkipWithError("no car");
      return;
    }
    car->CarEngine.Speed = 650.0f;
    car->CarEngine.Throttle = 1.0f;
    car->Speed = 40.0f;
    car->Gear = 4;
    for (int w = 0; w < car->WheelCount; ++w) {
      car->Wheels[w].Load = car->Mass * 2.5f;
      car->Wheels[w].SlipShown = car->Wheels[w].PeakSlip * 1.3f;
      car->Wheels[w].AngularVelocity = 120.0f;
    }
    race.Slots[i].Car = car;
  }
  CurrentRace = &race;
  static TrackPath path;
  static PathNode nodes[2];
  nodes[1].Position = FixedVec{0, 20 << 16, 0};
  for (PathNode& n : nodes) n.LeftLimit = -6, n.RightLimit = 6;
  path.NodeCount = 2;
  path.Nodes = nodes;
  drive.Cars[0]->Follower->Path = &path;
  drive.Cars[0]->Follower->Node = 0;
  for (int i = 0; i < 128; ++i) EchoTable[i] = (uint8_t)(i * 37 % 30);
  PathNodeEchoTable = TableOf;
  CarSoundScene::Init();
  CarSoundScene::Reset();
  CarSoundScene::Init();
  SoundScene.Live = 1;
  Listener.ListenerCar = drive.Cars[0].get();
  Listener.InCar = 1;
  Listener.Kind = 0;
  static int16_t out[882];
  for (int b = 0; b < 50; ++b) CarSoundScene::MixBlock(out);
  const long before = Allocations;
  long blocks = 0;
  for (auto _ : state) {
    if (blocks % 20 == 0) QueueInterfaceSound(0);
    CarSoundScene::MixBlock(out);
    benchmark::DoNotOptimize(out);
    ++blocks;
  }
  state.counters["allocations_per_block"] = (double)(Allocations - before) / (double)(blocks ? blocks : 1);
  state.counters["core_share_percent"] =
      benchmark::Counter((double)blocks * 0.0001, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  CurrentRace = nullptr;
  for (int i = 0; i < 8; ++i) race.Slots[i].Car = nullptr;  // the harness owns the cars, not the race
  PathNodeEchoTable = nullptr;
  CarSound::ForgetAll();
  ClearInterfaceSoundQueue();
  FreeInterfaceSamples();
  ShutdownSound();
}
BENCHMARK(MixScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
