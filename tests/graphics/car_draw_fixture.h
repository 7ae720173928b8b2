// Cars of the built game data placed for the drawing tests: the vehicle
// objects loaded from the game folder, a car of the table at the origin
// facing +y, on its wheels, and a camera looking at it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "graphics/car_draw.h"
#include "graphics/object_file.h"
#include "graphics/view.h"
#include "graphics/draw_batches.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/shared_textures.h"
#include "graphics/view_fixture.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/gpu_device.h"
#include "platform/paths.h"
#include "test_support/vehicle_objects.h"

// Loads every vehicle object of the game folder for the fixture's life.
struct GameVehicleObjects {
  std::string oldFolder = ProgramFolder();
  GameVehicleObjects() {
    SetProgramFolder(KIVORA_GAME_DIR);
    char failed[64] = {};
    EXPECT_EQ(LoadVehicleObjects(failed), 1) << failed;
  }
  ~GameVehicleObjects() {
    FreeVehicleObjects();
    SetProgramFolder(oldFolder);
  }
};

// A car of the table at rest at the origin, facing +y, with its driver's
// figure when the human system is loaded.
inline std::unique_ptr<Car> PlacedCar(int index) {
  auto car = std::make_unique<Car>();
  if (!car->LoadDefinition(CarTable[index].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT", 0))
    return nullptr;
  car->Position = FixedVec{0, 0, 1 << 16};
  car->PlaceAt(0.0f, 0, 0);
  car->Position = FixedVec{0, 0, car->Position.z};
  car->InWorld = 1;
  car->LoadDriverAnimations();  // posed figures when the human system is loaded
  return car;
}

// The main view at eye looking at target, sun from the given direction.
inline void LookAt(const Vec3& eye, const Vec3& target, float fovFactor = 1.0f) {
  const double dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  const FixedVec toEye{RoundToInt(dx / len * 65536), RoundToInt(dy / len * 65536), RoundToInt(dz / len * 65536)};
  FovFactor = fovFactor;
  MainView.Init(FixedVec{FloatToFixed(eye.x), FloatToFixed(eye.y), FloatToFixed(eye.z)}, toEye,
                FloatToFixed(fovFactor), 65536, FixedVec{-20000, -40000, 50000});
  SetColour4(&MainView.SkyHighColour, 150, 170, 200);
  SetColour4(&MainView.GroundColour, 60, 60, 55);
  MainView.UpdateLightColours();
  UpdateViewMatrix();
}

// A recording device inside a begun frame that logs every draw, with the
// car of the table placed (and its driver's figure when figures is set).
class CarSceneTest : public CameraDeviceTest {
 protected:
  explicit CarSceneTest(bool figures = false, int carIndex = 0) : figures_(figures), carIndex_(carIndex) {}
  void SetUp() override {
    CameraDeviceTest::SetUp();
    objects_ = std::make_unique<GameVehicleObjects>();
    SetUpSharedTextures();
    if (figures_) {
      ASSERT_EQ(HumanSystem::Load(nullptr), 1);
      LoadHelmet();
    }
    car_ = PlacedCar(carIndex_);
    ASSERT_TRUE(car_);
    ASSERT_NE(car_->Model, nullptr);
    D3DDevice->drawLog = &log_;
    BeginFrame();
  }
  void TearDown() override {
    EndFrame();
    D3DDevice->drawLog = nullptr;
    car_.reset();
    if (figures_) {
      FreeHelmet();
      HumanSystem::Free();
    }
    objects_.reset();
    LodDistanceScale = 1.0f;
    CarDraw = CarDrawSettings{};
    CurrentWorld = nullptr;
    CameraDeviceTest::TearDown();
  }
  // The draws of the car in this mode.
  int Draw(int mode) {
    log_.clear();
    car_->DrawCar(mode);
    Flush3DBatch();
    return (int)log_.size();
  }

  bool figures_;
  int carIndex_;
  std::unique_ptr<GameVehicleObjects> objects_;
  std::unique_ptr<Car> car_;
  std::vector<GpuDrawRecord> log_;
};
