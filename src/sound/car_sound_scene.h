// The car sound scene: the listener, the choice of the cars heard, the
// cockpit muffling, eight echo lines fed by the track path's echo tables, and
// the soft-limited 16-bit block written into the mixing stream.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class Car;
struct TrackPath;

struct SoundListener {
  FixedVec Position;     // 16.16
  Matrix3 Orientation;   // columns: right, forward, up
  Vec3 Velocity;         // m/s
  Car* ListenerCar;
  int InCar;
  // 0 inside the listener car's cabin, 1 near views, 2 far views and the
  // free view, 3 no placement for the listener car.
  int Kind;
};
extern SoundListener Listener;

enum { EchoLineCount = 8, EchoLineMaximum = 44100 };

struct EchoLine {
  float Left, Right, StepLeft, StepRight;
  int32_t Index, Length;
  float Ring[EchoLineMaximum * 2];
};

struct CarSoundScene {
  int Prepared, Live;
  float Level;        // 1.0 after a reset
  int ActiveSounds;   // counted per block
  int Clipped;        // the last block had to be limited
  float Cockpit;      // coefficient of this block, 0 none
  float CockpitLeft, CockpitRight;
  // Stereo float blocks of 441 frames: echo return, dry (echoed and
  // muffled) and direct.
  float Return[882], Dry[882], Direct[882];

  static void Init();
  static void Reset();
  // One block of 441 frames of 16-bit stereo.
  static void MixBlock(int16_t* out);
};
extern CarSoundScene SoundScene;
extern EchoLine EchoLines[EchoLineCount];

// What the game frame and the track supply (set by their owners; null or 0
// while they are not there).
// The view mode (0-4) and whether the free view is active.
extern int (*SoundViewMode)();
extern int (*SoundFreeViewActive)();
// The echo table (128 bytes: eight rows across the road, 8 left and 8 right
// strengths each) of a path node; null when the path has none.
extern const uint8_t* (*PathNodeEchoTable)(const TrackPath* path, int node);
// The cars the scene hears: slot by slot, null for an empty slot.
int SoundCarCount();
Car* SoundCarInSlot(int slot);
// 1 for a car whose race is over (retired).
int SoundCarRetired(const Car* car);
