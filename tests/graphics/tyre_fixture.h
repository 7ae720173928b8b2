// A tyre on its axle for the drawing tests: 0.3 m radius on a 0.2 m rim,
// camera at the world origin looking along +y, so that camera space is
// (world x, world z, world y), a mirror: the default wheel rotation (as the
// camera sees it, so with determinant -1) has its axle along world x and is
// turned so that the first ring points straight down.
#pragma once
#include <vector>

#include "frame/config_shared_values.h"
#include "graphics/draw_batches.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "physics/axle.h"
#include "physics/car.h"
#include "physics/wheel.h"
#include "graphics/model_mesh.h"
#include "graphics/view_fixture.h"
#include "platform/gpu_device.h"

struct TyreRig {
  Axle axle;
  Wheel wheel;
  Car car;
  Matrix3 rotation{{1, 0, 0, 0, -1, 0, 0, 0, 1}};
  TyreRig() {
    axle.TyreWidth = 0.2f;
    axle.AspectRatio = 0.5f;
    axle.RimRadius = 0.2f;
    axle.RimWidth = 0.18f;
    axle.BuildTyreProfile(0.0f, 0, nullptr, 1, 0, 0);
    DetailDistanceFactor = 1.0f;
    MainView.Init(FixedVec{0, 0, 0}, FixedVec{0, -65536, 0}, 2 << 16, 65536, FixedVec{0, 0, 65536});
    UpdateViewMatrix();
    CurrentLights = ViewLightSet{};
    CurrentLights.LightDirection = FixedVec{0, 0, -65536};  // from behind the camera
    CurrentLights.AmbientDirection = FixedVec{0, 65536, 0};
    for (int i = 0; i < 3; ++i) {
      CurrentLights.LightColour[i] = 200;
      CurrentLights.AmbientBase[i] = 40;
      CurrentLights.AmbientRange[i] = 20;
    }
  }
  // The ground at world height z (normal up), touched below the wheel at world y.
  void SetGround(float y, float z) {
    wheel.ContactOffset = Vec3{0, y, z};
    wheel.TreadHit.CurrentNormal = Vec3{0, 0, 1};
  }
};

// The camera-space positions of the vertices of one logged draw of the 3D batch.
inline std::vector<Vec3> DrawnVertices(const GpuDrawRecord& r) {
  std::vector<Vec3> out;
  const uint8_t* data = Batch3D.vertices->buffer->data.data();
  for (uint32_t i = 0; i < r.vertexCount; ++i) {
    const float* v = (const float*)(data + 24 * (r.firstVertex + i));
    out.push_back(Vec3{v[0], v[1], v[2]});
  }
  return out;
}

// A recording device inside a begun frame that logs every draw.
class DrawLogTest : public CameraDeviceTest {
 protected:
  void SetUp() override {
    CameraDeviceTest::SetUp();
    D3DDevice->drawLog = &log_;
    BeginFrame();
  }
  void TearDown() override {
    GarageViewLift = 0;
    EndFrame();
    D3DDevice->drawLog = nullptr;
    CameraDeviceTest::TearDown();
  }
  std::vector<GpuDrawRecord> log_;
};
