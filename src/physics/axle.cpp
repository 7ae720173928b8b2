/*
 * Loads an axle's dimensions from a car definition and frees the rim mesh the axle owns.
 */
#include "physics/axle.h"

#include "frame/binary_file.h"
#include "physics/tyre_profile_mesh.h"

Axle::~Axle() {
  if (ProfileMesh) FreeTyreProfileMesh(ProfileMesh);
  ProfileMesh = nullptr;
}

void Axle::Read(BinaryFile& file) {
  TyreWidth = file.ReadFloat();
  AspectRatio = file.ReadFloat();
  RimRadius = file.ReadFloat();
  RimWidth = file.ReadFloat();
  SuspensionType = file.ReadInt();
  Travel = file.ReadFloat();
  Caster = file.ReadFloat();
  (void)file.ReadFloat();
  // The dropped float before this one must still be read, or the fields after it would take the
  // wrong values.
  KingpinInclination = file.ReadFloat();
  StaticCamber = file.ReadFloat();
  HubOffset = file.ReadFloat();
  Track = file.ReadFloat();
  (void)file.ReadFloat();
  LowerArmLength = file.ReadFloat();
  UpperArmLength = file.ReadFloat();
  StrutLength = file.ReadFloat();
  FreeTyreProfileMesh(ProfileMesh);
  ProfileMesh = nullptr;
}
