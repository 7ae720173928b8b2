/*
 * Finds cars by code or display name in one fixed table, and loaded vehicle objects by family in
 * another. A car's index is its place in CarTable and also selects its entry in CarDataBlocks, so
 * the two must keep the same order. FamilyTable and VehicleObjects are paired by index in the same
 * way.
 */
#include "physics/car_tables.h"

const CarTableEntry CarTable[CAR_COUNT] = {
    {"PDA", "PD GTI", "PD", 1},     {"VNA", "VN GT", "VN", 1},      {"VNT", "VN GT TURBO", "VN", 1},
    {"KM7", "KM7 GT", "KM", 1},     {"TQE", "TQE TURBO", "TQ", 1},  {"JWC", "JWC", "JW", 1},
    {"JWE", "JWE", "JW", 1},        {"BYS", "BYS3", "BY", 0},       {"NEK", "NE 700", "NE", 1},
    {"HOB", "HO", "HO", 1},         {"GU7", "GU70", "GU", 1},       {"CAW", "FORMULA VN", "CA", 0},
    {"PDZ", "PD GTR", "PD", 1},     {"NEZ", "NE GTR", "NE", 1},     {"CAQ", "FORMULA QJ", "F8", 0},
    {"TQZ", "TQE GTR", "TQ", 1},    {"VNZ", "VN GTR", "VN", 1},     {"GUZ", "GU70 GTR", "GU", 1},
    {"HMD", "ORVANT", "F1", 0},
};

const char* const FamilyTable[FAMILY_COUNT] = {"PD", "VN", "KM", "TQ", "JW", "BY",
                                               "NE", "HO", "GU", "CA", "F8", "F1"};

EObject* VehicleObjects[FAMILY_COUNT] = {};

#include <cstring>
#include <strings.h>

#include "physics/car_data_blocks.h"

// A null code matches nothing and gives -1.
int FindCarCode(const char* code) {
  for (int i = 0; i < CAR_COUNT; ++i)
    if (code && strcasecmp(code, CarTable[i].Code) == 0) return i;
  return -1;
}

int FindCarName(const char* name) {
  for (int i = 0; i < CAR_COUNT; ++i)
    if (name && strcasecmp(name, CarTable[i].Name) == 0) return i;
  return -1;
}

// The name must not be null; unless it is replaced, the caller's own pointer comes back.
const char* LongCarName(const char* name) { return strcasecmp(name, "ORVANT") == 0 ? "ORVANT X9" : name; }

int CarHasHShifter(const char* name) {
  const int i = FindCarName(name);
  return i < 0 ? 0 : CarTable[i].HShifter;
}

// Null stands both for an unknown family and for one whose object is not loaded.
EObject* FindVehicleObject(const char* family) {
  for (int i = 0; i < FAMILY_COUNT; ++i)
    if (strcmp(family, FamilyTable[i]) == 0) return VehicleObjects[i];
  return nullptr;
}

void GetCarDataBlock(int index, const unsigned char** data, int* length) {
  // Both outputs are set even for a bad index, so the caller can test either.
  if (index < 0 || index >= CAR_COUNT) {
    *data = nullptr;
    *length = 0;
    return;
  }
  *data = CarDataBlocks[index].Data;
  *length = CarDataBlocks[index].Length;
}
