// The small run-time mesh "Wheel%d" a wheel builds the first time its tyre is
// drawn: a closed eight-sided drum the size of the tyre.
#include <cmath>
#include <cstdio>

#include "graphics/meshes.h"
#include "graphics/shared_textures.h"
#include "graphics/tyre_draw.h"
#include "physics/axle.h"
#include "physics/wheel.h"

int HubMeshCounter = 0;

void Wheel::BuildHubMesh(const Axle& axle, float hubOffset) {
  char name[32];
  // The counter advances even when GetMesh then returns null, so a number is used once and a later
  // wheel asks for a new name.
  std::snprintf(name, sizeof name, "Wheel%d", HubMeshCounter++);
  ::Mesh* mesh = GetMesh(name);
  Mesh = mesh;
  if (!mesh) return;
  mesh->SetPartCount(1);
  mesh->SetPartMaterial(0, SharedMaterials.DefaultProjected, 14);
  mesh->BeginElement();
  MeshPart* part = &mesh->parts[0];
  // A Side that is exactly -1 mirrors the drum in x; other values count as +1.
  const float s = Side == -1.0f ? -1.0f : 1.0f, radius = axle.Radius, half = axle.TyreWidth * 0.5f;
  const float zero[3] = {0, 0, 0};
  const float centre[3] = {s * hubOffset, 0, 0};
  const int c = mesh->AddVertex(part, centre, zero, 0, 0, 0xFF000000u);
  int first[8], second[8];
  for (int i = 0; i < 8; ++i) {
    // Corners are 45 degrees apart: corner 0 lies at y = radius, corner 2 at z = -radius.
    const float angle = -i * 3.14159265f / 4.0f;
    const float y = std::cos(angle) * radius, z = std::sin(angle) * radius;
    const float p0[3] = {s * (hubOffset - half), y, z}, p1[3] = {s * (hubOffset + half), y, z};
    first[i] = mesh->AddVertex(part, p0, zero, 0, 0, 0xFF000000u);
    second[i] = mesh->AddVertex(part, p1, zero, 0, 0, 0xFF000000u);
  }
  for (int i = 0; i < 8; ++i) {
    // The mask wraps the last side, so corner 7 joins corner 0.
    const int j = (i + 1) & 7;
    MeshPart::AddTriangle(part, first[i], second[i], second[j]);
    MeshPart::AddTriangle(part, first[i], second[j], first[j]);
    // Both ends fan to the one vertex c midway between the rings, so they sink inwards to a point.
    MeshPart::AddTriangle(part, first[i], first[j], c);
    MeshPart::AddTriangle(part, second[j], second[i], c);
  }
  mesh->EndElement();
  mesh->Build();
}
