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
