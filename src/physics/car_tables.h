// The program's 19 cars and their 12 vehicle families.
#pragma once

enum { CAR_COUNT = 19, FAMILY_COUNT = 12 };

struct CarTableEntry {
  const char* Code;
  const char* Name;
  const char* Family;
  int HShifter;
};

extern const CarTableEntry CarTable[CAR_COUNT];
extern const char* const FamilyTable[FAMILY_COUNT];

struct EObject;

// Index 0..18 of a car code or display name (case-insensitive), -1 unknown.
int FindCarCode(const char* code);
int FindCarName(const char* name);
// "ORVANT X9" for "ORVANT", else the name itself.
const char* LongCarName(const char* name);
// The H-pattern shifter flag of a named car; 0 for an unknown name.
int CarHasHShifter(const char* name);
// The vehicle object of a two-letter family (exact), null when not loaded.
EObject* FindVehicleObject(const char* family);
// The built-in definition block of a car: null and 0 outside 0..18.
void GetCarDataBlock(int index, const unsigned char** data, int* length);

// Slot i holds the loaded "data\veh\<FamilyTable[i]>.vob" (start-up loads them).
extern EObject* VehicleObjects[FAMILY_COUNT];
// Loads "data\veh\<family>.vob" for every family not loaded yet. 1 when all
// are loaded; else 0 with the logical path of the first that failed in
// failedPath (when given; 64 bytes), the others loaded so far kept.
int LoadVehicleObjects(char* failedPath = nullptr);
void FreeVehicleObjects();
