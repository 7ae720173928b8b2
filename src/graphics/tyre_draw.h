// Tyre drawing: the ring count by distance and what the last drawn tyre used
// (Wheel::DrawTyre and Wheel::BuildHubMesh are declared with the wheel).
#pragma once

enum { TyreMaxRings = 24 };

// Rings a tyre at this distance (metres from the camera) is swept into: 24
// near, fewer further away, never below 6.
int TyreRingCount(float distance);
// The ring count of the last Wheel::DrawTyre.
extern int LastTyreRingCount;
// The running number of the next "Wheel%d" mesh.
extern int HubMeshCounter;
