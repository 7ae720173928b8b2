// The tyre compounds by axle tyre type and the tyre surfaces by surface kind.
#pragma once
#include <cstdint>

#include "physics/tyre_grip.h"

struct TyreCompound {
  float Grip;         // scales the tyre's tangential stiffness
  float Optimum;      // temperature of best grip, degrees C
  float HeatFactor;   // scales deformation and friction heating
  float WearRate;     // tread depth lost per joule of friction work
};

// Language keys of the compound names, row by row.
extern const char* const TyreCompoundNames[TyreTypeCount];
extern const TyreCompound TyreCompounds[TyreTypeCount];

#pragma pack(push, 1)
struct TyreSurface {
  float Unused;      // read by nothing
  float Drag;        // soft-surface drag per newton of load
  uint8_t Loose;     // 1: the loose friction curves and dirt pick-up
  uint8_t Spare;     // read by nothing
  uint8_t Marks;     // 1: tyre marks are laid
  uint8_t DirtPercent;
};
#pragma pack(pop)
static_assert(sizeof(TyreSurface) == 12, "the surface table is checksummed as 204 bytes");

extern const TyreSurface TyreSurfaces[SurfaceKindCount];

// The row of a surface kind; kinds outside the table read row 0.
inline const TyreSurface& SurfaceOfKind(int kind) {
  return TyreSurfaces[(unsigned)kind < (unsigned)SurfaceKindCount ? kind : 0];
}
// The row of a tyre type; types outside the table read row 0.
inline const TyreCompound& CompoundOfType(int type) {
  return TyreCompounds[(unsigned)type < (unsigned)TyreTypeCount ? type : 0];
}
