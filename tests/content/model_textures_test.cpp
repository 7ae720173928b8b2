// Every texture name of every generated model resolves: each model of the
// game data is loaded and its textures looked up as the drawing looks them
// up, on a device, and no lookup leaves a "Can't open" line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/model_draw_calls.h"
#include "graphics/object_file.h"
#include "graphics/shared_textures.h"
#include "physics/car_tables.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace fs = std::filesystem;

namespace {

// The shown lines that say a texture could not be opened.
std::vector<std::string> CantOpenLines() {
  std::vector<std::string> lines;
  for (const MessageLine& line : ShownMessages)
    if (strstr(line.Text, "Can't open")) lines.push_back(line.Text);
  return lines;
}

// Every texture of the object and its children, looked up for a plain and an
// environment-mapped model, skins as the car code's skins.
void LookUpEveryTexture(const EObject& o) {
  for (int i = 0; i < o.Textures.Count; ++i) {
    const ModelTexture& t = o.Textures.Items[i];
    for (int kind = 1; kind <= 2; ++kind) {
      SetCarCodeLookup(t.Flags & ModelTexture::CarCodeBit);
      LookUpModelMaterial(t.Name, kind, kind == 2, 0, nullptr);
      SetCarCodeLookup(0);
    }
  }
  for (int i = 0; i < o.ChildCount; ++i) LookUpEveryTexture(o.Children[i]);
}

class GeneratedModelTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
    SetProgramFolder(KIVORA_GAME_DIR);
    GpuBackendChoice = GPU_BACKEND_RECORDING;
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    SetUpSharedTextures();
    strcpy(CurrentCarCode, CarTable[0].Code);
    ClearMessages();
  }
  void TearDown() override {
    ClearMessages();
    ReleaseD3D();
  }
  TempProgramFolder folder_;  // brings the old program folder back
};

}  // namespace

TEST_F(GeneratedModelTextures, EveryModelsTexturesResolve) {
  // The vehicle objects, every file the builder wrote.
  int vehicles = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) {
    if (e.path().extension() != ".vob") continue;
    SCOPED_TRACE(e.path().filename().string());
    const std::string path = "data\\veh\\" + e.path().filename().string();
    EObject o;
    EObject::Clear(&o);
    ASSERT_EQ(LoadModelFile(&o, nullptr, path.c_str(), 1), 1);
    LookUpEveryTexture(o);
    EObject::Free(&o);
    EXPECT_EQ(CantOpenLines(), std::vector<std::string>{});
    ClearMessages();
    ++vehicles;
  }
  EXPECT_GE(vehicles, 12);

  // The drivers' figures, their materials resolved as the human system loads them.
  ASSERT_EQ(HumanSystem::Load(nullptr), 1);
  EXPECT_EQ(CantOpenLines(), std::vector<std::string>{}) << "the human figures";
  HumanSystem::Free();
  ClearMessages();

  // The helmet, with its default skin.
  LoadHelmet();
  EXPECT_EQ(CantOpenLines(), std::vector<std::string>{}) << "the helmet";
  FreeHelmet();
}
