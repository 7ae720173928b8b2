// The wheel models of the two axles: the car's wheel object revolved about
// the axle, the rear one scaled to the rear tyres, in the wheel colours.
#include <cstring>

#include "frame/config_keys.h"
#include "graphics/model_build.h"
#include "graphics/model_mesh.h"
#include "physics/car.h"
#include "physics/tyre_profile_mesh.h"

namespace {

// The last cell of a table whose name (code and the bytes after it) is the one given.
const ColourCell* FindNamedCell(const ColourTable& table, const char* name) {
  const ColourCell* found = nullptr;
  const size_t n = strlen(name);
  for (int i = 0; i < table.Rows * table.Columns; ++i) {
    const ColourCell& c = table.Cells[i];
    const char* text = c.Code;  // the code runs on into the spare bytes
    if (n <= sizeof c.Code + sizeof c.Spare && !memcmp(text, name, n) &&
        (n == sizeof c.Code + sizeof c.Spare || text[n] == 0))
      found = &c;
  }
  return found;
}

// a / b in 16.16; 1 when either is not positive or the ratio does not fit
// (a damaged definition).
int32_t Ratio16(float a, float b) {
  const float r = b > 0.0f && a > 0.0f ? 65536.0f * (a / b) : 0.0f;
  return r > 0.0f && r < 2147483648.0f ? (int32_t)r : 0x10000;
}

}  // namespace

void Car::ApplyWheelColours() {
  if (!Colours) return;
  for (int i = 0; i < Part.Colours.Rows * Part.Colours.Columns; ++i) {
    ColourCell& c = Part.Colours.Cells[i];
    if ((c.Code[0] == 'M' || c.Code[0] == 'm') && c.Code[1] >= '1' && c.Code[1] <= '4')
      c.Colour = Colours->Second[c.Code[1] - '1'];
  }
  ColourTable::Resolve(&Part.Colours, 0);
}

void Car::BuildWheelModels() {
  EObject* body = &ObjectRecord;
  const ColourCell* spoke = FindNamedCell(Part.Colours, "M2spoke");
  if (spoke && body->Colours.Rows && body->Colours.Columns) body->Colours.Cells[0].Colour = spoke->Colour;
  for (int a = 0; a < 2; ++a) {
    Axle& axle = Axles[a];
    FreeTyreProfileMesh(axle.ProfileMesh);
    axle.ProfileMesh = nullptr;
    if (!body->ChildCount) continue;
    int32_t sideways = 0x10000, radial = 0x10000;
    if (a == 0 && !(DefFlags & DefSameTyres)) {
      sideways = Ratio16(Axles[0].TyreWidth, Axles[1].TyreWidth);
      radial = Ratio16(Axles[0].RimRadius, Axles[1].RimRadius);
    }
    ModelMesh* node = new ModelMesh();
    node->Reset();
    ResolveModelMaterials(body, 0, 0, 0, 0xffffffffu);
    BuildModelMesh(body, node, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, sideways, radial, 0xffffffffu, 0);
    ModelMesh::Revolve(node, body->Type);
    axle.ProfileMesh = node;
  }
}

// Both axles' tyre profiles: mode 1 near (with the rim outline), 2 plain.
void Car::BuildTyreMeshes(int mode) {
  for (Axle& a : Axles) a.BuildTyreProfile(a.HubOffset, 0, nullptr, mode, TypeIndex == 0, TypeIndex == 10);
}

void Car::RebuildWheelModels() {
  ApplyWheelColours();
  // Plain profiles when the low-detail wheels option asks for them.
  BuildTyreMeshes((Config::LowResWheels & 6) ? 2 : 1);
  BuildWheelModels();
}
