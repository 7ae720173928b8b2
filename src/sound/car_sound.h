// The sound of one car for each 441-frame block: the synthesised engine
// (firing pulses exciting a model of the exhaust pipes), the engine file's
// samples, wind, tyres by surface and slip, scrapes and the horn, added into
// the scene's float stereo blocks.
#pragma once
#include <cstdint>

class Car;
struct Engine;
struct WaveSample;

struct LoopChannel {
  int32_t Direction;  // 0 forwards, 1 backwards
  float Left, Right;
  int32_t Position;
  const WaveSample* Sample;
};

struct SamplePlayer {
  float Left, Right, Filter, Position;
};

struct PipeState {
  float Drive, Velocity, Position, Amplitude, AmplitudeStep, PulsePosition, PulseRate, PulseOutput;
};
struct ResonatorState {
  float Velocity, Position, Force;
};
struct EngineSynth {
  float NextFiring;
  float PreviousLeft, PreviousRight;
  int32_t FiringIndex;
  PipeState Pipes[2][8];
  ResonatorState Collector[2], Tail[2];
  float Delay[2][16];
  int32_t DelayIndex[2];
};

enum { EnginePlayerTurbo, EnginePlayerWhine, EnginePlayerIntake, EnginePlayerDump, EnginePlayerShift,
       EnginePlayerStarter, EnginePlayerCount };

struct CarSoundState {
  EngineSynth Synth;
  LoopChannel Tyres[8][2];     // by tyre kind: left side, right side
  LoopChannel Scrapes[2][2];   // 0 "ScrapeSoft", 1 "ScrapeHard"; left, right
  LoopChannel Wind;
  LoopChannel Horns[5];
  SamplePlayer Players[EnginePlayerCount];
  int32_t Horn;                // the horn last selected, 255 none
  int32_t SideFlag;            // stereo side of a single-bank engine
  // Sounds heard, by bit: 0 exhaust, 1 turbo, 3 gear whine, 4 air intake,
  // 5 dump valve, 6 gear shift, 7 starter, 8 wind, 9 tyres (all at first).
  uint32_t Enabled;
  float RpmFraction, Load;     // as the engine last gave them
};

namespace CarSound {
// Clears the car's sound and points its loops at their samples.
void Init(Car* car);
// Adds the car's sound for a block. attached: the listener sits in this car;
// kind: the listener kind 0-3; reduced: the car only keeps its state.
void Generate(Car* car, int frames, int attached, int kind, int reduced);
// The state of a car, made on first use (a full table starts again).
CarSoundState* StateOf(Car* car);
// Forgets every car (the cars of a session are gone).
void ForgetAll();
}  // namespace CarSound

// The players of the sound, each adding into a stereo float block.
void PlayLoopChannel(float* out, int frames, LoopChannel* channel, int bounce, float level, float left,
                     float right);
int PlaySamplePlayer(float* out, int frames, SamplePlayer* player, float muffler, int count, const float* values,
                     float rate, float level, float left, float right, int oneShot);
// The engine synthesiser for one block. semitones: the header, collector and
// tail bytes; firingOrder: 1-based cylinders.
struct EngineSynthInput {
  int Cylinders;
  int TwoBanks;
  int Attached;
  int SideFlag;
  float FiringRate;  // Hz
  float Level, Left, Right;
  float RpmFraction, Load, Misfire, Doppler;
  const float* Values;         // the engine-sound floats
  const uint8_t* Semitones;    // 3
  const uint8_t* FiringOrder;  // Cylinders entries
  const float* Pulse;          // exhaust pulse wave
  int PulseCount;
};
void SynthesiseEngine(EngineSynth* s, float* out, int frames, const EngineSynthInput& in);
