// The eight directions shared by the cone fans and the suspension tubes:
// entry i is the direction k = i + 1 at the angle k x pi / 4, all 16.16.
#pragma once
#include <cstdint>

extern int32_t ConeSin[8], ConeCos[8];
// The normals of a flattened tube: the unit vector of (sin / 2, 2 cos).
extern int32_t ConeFlatNormal[8][2];

// Fills the tables; run once at start-up.
void InitConeTables();
