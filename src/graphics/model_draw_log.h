// STAND-IN record of what the model code handed to the device layer (see
// model_draw_calls_standin.cpp). Goes when the device layer is merged.
#pragma once
#include <cstdint>
#include <vector>

struct Material;

struct DrawnVertex {
  float x, y, z, u, v;
  uint32_t Colour;
};
struct DrawnTriangle {
  int a, b, c;
  Material* Mat;
};

struct ModelDrawLog {
  int DeviceMade = 0;  // 0: lookups give NoDeviceMaterial, as on a dedicated host
  Material* CurrentMaterial = nullptr;
  std::vector<DrawnVertex> Vertices;
  std::vector<DrawnTriangle> Triangles;
  int Flushes = 0, AlphaBlend = 0, ViewIdentity = 0, MeshElements = 0;
  std::vector<DrawnVertex> MeshVertices;
  std::vector<DrawnTriangle> MeshTriangles;
};
extern ModelDrawLog DrawLog;

const char* StandInMaterialName(const Material* material);
float StandInMaterialLodBias(const Material* material);
