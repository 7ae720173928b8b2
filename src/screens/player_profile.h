// The player's profile file "data\misc\%s.ply": driver figure, horn, driving
// aids, display units, training progress, helmet, number plate and one
// record per car.
#pragma once
#include <cstdint>

#include "physics/car_tables.h"

// What the profile keeps for one car (52 bytes).
struct PlayerCarRecord {
  int32_t ColourIndex;  // built-in scheme; -1 for the named colour file
  char SchemeName[16];  // colour file name
  char EngineName[32];  // engine file chosen for the car, empty for its default engine
};
static_assert(sizeof(PlayerCarRecord) == 52, "record layout");

// The option bytes in the order of the file (versions 5 and 6).
enum ProfileOption {
  OPT_HORN_TYPE, OPT_DRIVER_POSITION, OPT_GEAR_MODE, OPT_AUTO_GEAR_SHIFT,
  OPT_SEQ_AUTO_CLUTCH, OPT_SEQ_BLIP, OPT_SEQ_CUT, OPT_RESERVED_1,
  OPT_SHIFTER_AUTO_CLUTCH, OPT_SHIFTER_BLIP, OPT_SHIFTER_CUT, OPT_RESERVED_2,
  OPT_BRAKE_HELP_MOUSE_KB, OPT_BRAKE_HELP_WHEEL_JS, OPT_SPEED_DISPLAY, OPT_PRESSURE_DISPLAY,
  PROFILE_OPTION_COUNT
};

struct PlayerProfileRecord {
  int Reserved;
  int DriverFigure;
  // Gear mode and auto gear shift are kept by the controls (WheelShiftKind,
  // OtherAutoShift); the profile fills them on load and reads them on save.
  int Options[PROFILE_OPTION_COUNT];
  uint8_t Training[256];
  char HelmetSkin[16];
  char NumberPlate[8];  // up to 8 characters, not terminated when full
  PlayerCarRecord Cars[CAR_COUNT];
};

namespace PlayerProfile {
constexpr int FileVersion = 6;
constexpr int GrandPrixCar = 18;

extern PlayerProfileRecord Current;

void SetDefaultSkins();
// Driver position, speed and pressure display 1 when the user's language is
// not English, else 0.
void SetRegionalDefaults();
// Reads the profile of "Ply Name ". 1 when read whole; otherwise nothing
// changes, 0 is returned and, with resetOnFailure, the default skins are set.
// A file that is there but refused or damaged is named in a message line.
int Load(int resetOnFailure);
// Writes the profile of "Ply Name "; nothing while the name is empty or not a
// plain file name, or while it names a profile that was there but could not
// be read (so a damaged or later file is never lost). 1 when written.
int Save();
// The profile image of a file (tests and fuzzing): 1 and the record when the
// bytes are a whole profile, else 0 and out unchanged.
int ReadImage(const void* image, int size, PlayerProfileRecord* out);
// The record of the selected car (by its full name), or null.
PlayerCarRecord* GetCarRecord();
// The record of a car by its three-letter code (case-insensitive); null for
// an unknown code.
PlayerCarRecord* GetCarRecordByName(const char* carCode);
// The 16-bit aid flags sent with the local player; hShifter: the car has an
// H-pattern shifter (the shifter's own aids are wanted).
int GetPlayerFlags(int hShifter);
// The three aid values of the current gear-shift kind (shifter or sequential).
void GetShiftAids(int** autoClutch, int** cut, int** blip);
}  // namespace PlayerProfile
