// The 120-byte car setup record: everything a driver can adjust. Built-in
// setups come with the car definitions; players keep theirs in setup files
// "data\settings\<car>_<setup>.set" (magic "ZNSETT"). The record travels
// unchanged in packets and replay headers.
#pragma once
#include <cstdint>

struct BinaryFile;

struct AxleSetup {
  float RideHeight;      // m
  float Stiffness;       // N/m
  float BumpDamping;     // N s/m
  float ReboundDamping;  // N s/m
  float AntiRoll;        // N/m
  float Spare;           // always 0
  uint8_t Toe;           // (v - 9) x 0.1 degrees
  uint8_t Caster;        // 0.1 degrees
  uint8_t TyreType;      // 0..7
  uint8_t Zero27;
  uint8_t CamberLeft;    // (v - 45) x 0.1 degrees
  uint8_t CamberRight;
  uint8_t Zero30, Zero31;
  uint8_t Differential;  // 0 open, 1 locked, 2 viscous, 3 clutch pack
  uint8_t Viscous;       // 1..20
  uint8_t PowerLock;     // per cent, 10..80
  uint8_t CoastLock;     // per cent, 10..80
  uint16_t PressureLeft;   // kPa
  uint16_t PressureRight;  // kPa
};
static_assert(sizeof(AxleSetup) == 40, "record layout");

struct CarSetup {
  enum { SymmetricBit = 1, TractionOnBit = 2 };
  uint8_t Flags;
  uint8_t Spare1, Spare2;
  uint8_t TyreBrand;    // 0..4
  float MaxBrakeTorque;  // N m per wheel
  uint8_t RearWing;     // degrees 0..30
  uint8_t FrontWing;    // degrees 0..15
  uint8_t Zero10, Zero11;
  uint8_t Lock;           // degrees 9..45
  uint8_t ParallelSteer;  // per cent
  uint8_t BrakeBalance;   // front per cent 5..95
  uint8_t EngineBrake;    // reduction per cent
  uint8_t CentreDiff;     // 0 open, 1 viscous
  uint8_t CentreViscous;  // 1..20
  uint8_t Zero18;
  uint8_t TorqueSplit;    // front per cent 5..95
  uint16_t Gears[7];      // ratio = v x 7 / 65535 + 0.5
  uint16_t FinalDrive;
  uint8_t Passengers;     // two bits each: front, rear left, rear middle, rear right
  uint8_t Option;         // 0..16
  uint8_t TractionSlip;   // tenths of a per cent, 20..100
  uint8_t TractionSpeed;  // m/s, 5..20
  AxleSetup Axles[2];     // rear, front

  static void Clamp(CarSetup* s);
  static void CopyAxleSettings(CarSetup* s);
  // 1 when the two records hold the same bytes.
  static int Equals(const CarSetup* a, const CarSetup* b);
  static int SaveToFile(const CarSetup* s, const char* path);
  // Reads into a temporary: a refused file leaves *s as it was.
  static int LoadFromFile(CarSetup* s, const char* path);
  static void Write(const CarSetup* s, BinaryFile* f);
  // The body at the file's or definition's version; 0 refuses the record.
  static int Read(CarSetup* s, BinaryFile* f, int version);
};
static_assert(sizeof(CarSetup) == 120, "record layout");

struct SetupEntry {
  char Name[16];
  CarSetup Setup;
  static int Read(SetupEntry* e, BinaryFile* f, int version);
};
static_assert(sizeof(SetupEntry) == 136, "record layout");

// A gear or final-drive word as a ratio.
inline float SetupRatio(uint16_t v) { return (float)v * 7.0f / 65535.0f + 0.5f; }

enum { SetupFileVersion = 250, SetupFormatLevel = 2 };
