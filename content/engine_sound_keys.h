// The words of the engine-sound sources (content/engine_sounds/<code>.txt):
// one for each of the 29 values of the sound block, in the block's order,
// with the range the engine-sound editor allows, and one for each sample the
// builder synthesises, with the slot it fills and its figures.
#pragma once

#include "physics/engine.h"

struct SoundValueKey {
  const char* Key;
  float Min, Max;
  int TurboOnly;  // stated only for a turbocharged engine; else the default
};

inline constexpr SoundValueKey SoundValueKeys[EngineSound::FloatCount] = {
    {"pipe_tone", 20, 50, 0},                 // Exhaust pipe tone
    {"tone_variation", 0, 1, 0},              // Tone variation
    {"silencers", 0.15f, 0.5f, 0},            // Silencers
    {"unevenness", 0, 0.05f, 0},              // Unevenness
    {"pulse_tone", 1, 3, 0},                  // Exhaust pulse tone
    {"off_power_tone", 0.1f, 1, 0},           // Off power tone
    {"off_power_volume", 0.1f, 1, 0},         // Off power volume
    {"idle_volume_boost", 0, 1, 0},           // Idle volume boost
    {"turbo_recorded_rpm", 50000, 150000, 1}, // Turbo recorded @ rpm
    {"turbo_volume", 0.1f, 2, 1},             // Turbo volume
    {"turbo_muffler", 0.5f, 0.9f, 1},         // Turbo muffler
    {"dump_valve_volume", 0.1f, 2, 1},        // Dump valve volume
    {"dump_valve_muffler", 0.5f, 0.9f, 1},    // Dump valve muffler
    {"whine_recorded_rpm", 500, 10000, 0},    // Gear whine recorded @ rpm
    {"whine_volume", 0.1f, 2, 0},             // Gear whine volume
    {"whine_muffler", 0.5f, 0.9f, 0},         // Gear whine muffler
    {"intake_volume", 0.1f, 2, 0},            // Air intake volume
    {"intake_muffler", 0.5f, 0.9f, 0},        // Air intake muffler
    {"shift_volume", 0.1f, 2, 0},             // Gear shift volume
    {"shift_muffler", 0.5f, 0.9f, 0},         // Gear shift muffler
    {"starter_volume", 0.1f, 2, 0},           // Starter volume
    {"starter_muffler", 0.5f, 0.9f, 0},       // Starter muffler
    {"exhaust_volume", 0.5f, 6, 0},           // Exhaust volume
    {"cockpit_muffling", 0.8f, 0.95f, 0},     // Cockpit muffling
    {"wind_volume", 0.5f, 1, 0},              // Wind volume
    {"skid_volume", 0.5f, 1, 0},              // Skid volume
    {"header_mix", 0, 1, 0},                  // Header MIX
    {"collector_mix", 0, 1, 0},               // Collector MIX
    {"tail_mix", 0, 1, 0},                    // Tail MIX
};

// A sample line: "<key> <frames> <figures...>" at 44,100 frames a second.
struct SampleKey {
  const char* Key;
  int Slot;
  int TurboOnly;  // given exactly when the engine is turbocharged
  int FigureCount;
  float Min[3], Max[3];
};

enum { MinSampleFrames = 256, MaxSampleFrames = 8192, SampleRate = 44100 };

inline constexpr SampleKey SampleKeys[] = {
    // pipe resonance Hz, decay time s, roughness 0..1
    {"pulse", Engine::PulseSample, 0, 3, {40, 0.001f, 0}, {2000, 0.05f, 1}},
    // teeth meshing per crank turn (the whine's pitch at its recorded rpm)
    {"whine", Engine::WhineSample, 0, 1, {5, 0, 0}, {60, 0, 0}},
    // band centre Hz, band width Hz
    {"intake", Engine::IntakeSample, 0, 2, {100, 50, 0}, {8000, 4000, 0}},
    // thump Hz, click Hz
    {"shift", Engine::ShiftSample, 0, 2, {40, 500, 0}, {400, 8000, 0}},
    // motor Hz, cranking rpm
    {"starter", Engine::StarterSample, 0, 2, {50, 100, 0}, {600, 400, 0}},
    // whistle Hz at the recorded speed, hiss share 0..1
    {"turbo", Engine::TurboSample, 1, 2, {500, 0, 0}, {12000, 1, 0}},
    // hiss centre Hz, band width Hz
    {"dump_valve", Engine::DumpValveSample, 1, 2, {300, 100, 0}, {10000, 8000, 0}},
};
inline constexpr int SampleKeyCount = (int)(sizeof SampleKeys / sizeof SampleKeys[0]);
