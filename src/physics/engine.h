// The car's engine record: the combustion engine's parameters and derived
// constants, its running state, the engine-sound values and the eight sound
// samples. Engine files "data\engine\<name>.eng" (magic "KVOENG") hold the
// parameters, samples and sound values; car definitions hold the parameters.
#pragma once
#include <cstdint>

struct BinaryFile;
struct Screen;

struct EngineSound {
  enum { FloatCount = 29 };
  char Name[32];
  float Values[FloatCount];
  uint8_t Bytes[3];

  void SetDefaults();
};

// One sound sample slot (the car sound's): three bytes, a flag byte and the
// samples.
struct SampleSlot {
  uint8_t Bytes[3];
  uint8_t Flag;
  int32_t Count;
  float* Data;

  void Free();
};

struct Engine {
  enum { TurboBit = 1, SecondV8OrderBit = 2, FactorsKnownBit = 4, SubVersionBit = 8 };
  enum { SampleSlotCount = 8, FileVersion = 250, FileSubVersion = 12 };
  // The sound samples by slot; the turbo and dump-valve slots stay empty
  // on an engine without a turbo, and slot 2 is spare.
  enum {
    PulseSample = 0,
    TurboSample = 1,
    WhineSample = 3,
    IntakeSample = 4,
    DumpValveSample = 5,
    ShiftSample = 6,
    StarterSample = 7
  };

  uint32_t Flags;
  int32_t Reserved;
  float FrictionCoeff;
  float Inertia;
  float IdleSpeed;
  float Displacement;  // cc
  int32_t Cylinders;
  int32_t Layout;      // 0 inline, 1 flat, 2 V
  float MaxBoost;
  float TorqueFactor;
  float WidthFactor;
  float RevLimitFactor;
  float ClutchMaxTorque;
  float ClutchStiffness;
  float TotalRatio;
  float ClutchTorque;
  float PeakTorque;
  float RevLimit;
  float PeakSpeedFactor;
  float InertiaFactor;
  float PeakTorqueSpeed;
  float CurveWidth;
  float TurboDrive;
  float TurboInertia;
  float TurboFriction;
  float MaxPower, MaxPowerSpeed;
  float MaxTorque, MaxTorqueSpeed;
  float Ignition;
  float ClutchEngage;
  float ClutchAngle;
  float Speed;
  float SmoothSpeed;
  float Throttle;
  float CrankAngle;
  int32_t Running;
  float TurboSpeed;
  float Manifold;
  float ManifoldShown;
  float Boost;
  uint8_t FiringOrder[12];
  EngineSound Sound;
  SampleSlot Samples[SampleSlotCount];
  // Working words of the car sound, cleared with the record.
  float SoundWork[16];

  void Init();
  void Free();
  void Reset();
  void ResetState();
  void ResetIgnition() { Ignition = 1.0f; }
  int Start();
  void Stop() { Running = 0; }
  float GetTorqueCurve(float w) const;
  float GetFrictionTorque(float w) const;
  void ClampParams(int vehicleType);
  // One free sub-step of h seconds; the net torque on the crank. powerOut
  // gets the combustion power, torqueOut friction plus combustion.
  float Step(float h, float* powerOut, float* torqueOut);
  // One step with the crank held to the drivetrain (its speed set outside).
  void StepLocked(float h, float* powerOut);
  void ComputeClutchTorque();
  float GetMass() const { return Displacement * 0.05f; }
  void GetBlockSize(float out[3], int sideways) const;
  void GetRevGaugeRange(int out[3]) const;
  void FormatSpecText(char* engineText, char* torqueText, char* powerText, int size) const;

  // The engine file. Read fills the parameters into this engine and the
  // samples and sound values into soundTarget; with parametersOnly it stops
  // after the parameters when the sub-version is above 7. 1 read, 0 refused.
  int Read(BinaryFile* f, int version, Engine* soundTarget, int parametersOnly);
  int SaveFile(const char* path, Screen* screen);
  int LoadFile(const char* path, Screen* screen, Engine* soundTarget);
  // The parameters as the car definitions hold them (a file body that stops
  // after the peak speed factor).
  void WriteParameters(BinaryFile* f) const;
};
