// Grip factor of every tyre type (rows) on every surface kind (columns).
#pragma once

enum { TyreTypeCount = 8, SurfaceKindCount = 17 };

extern float TyreGripTable[TyreTypeCount][SurfaceKindCount];

// Fills the table; once at start-up.
void BuildTyreGripTable();
