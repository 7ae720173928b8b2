// Shared pieces of the camera and sky tests: metres to 16.16, a recording
// device with the angle tables at 800 x 600, and a world with one light scheme.
#pragma once
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/device_fixture.h"
#include "world/world.h"

inline FixedVec Metres(double x, double y, double z) {
  return FixedVec{RoundToInt(x * 65536), RoundToInt(y * 65536), RoundToInt(z * 65536)};
}

class CameraDeviceTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    BuildTrigTables();
    DisplayWidth = 800;
    DisplayHeight = 600;
  }
};

// A world whose one light scheme is the current one, with a sky of the given size.
struct SkyWorld {
  World world;
  LightScheme scheme{};
  SkyWorld(float radius, float height) {
    world.LightSchemes = &scheme;
    world.LightSchemeCount = 1;
    world.SkyRadius = radius;
    world.SkyHeight = height;
  }
  // The scheme is the fixture's, not the world's to free.
  ~SkyWorld() {
    world.LightSchemes = nullptr;
    world.LightSchemeCount = 0;
  }
};
