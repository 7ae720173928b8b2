// The generated driver seated in the sitting move, with the helmet on his
// head, drawn through the OpenGL path (headless EGL on Mesa), read back from
// the back buffer and kept as PNG files in the build tree.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "back_buffer.h"
#include "graphics/animation.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/frame_begin.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/meshes.h"
#include "graphics/object_node.h"
#include "graphics/shared_textures.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace {

const int Width = 256, Height = 256;

uint32_t At(const std::vector<uint8_t>& rgb, int x, int y) {
  const uint8_t* p = &rgb[(size_t)(y * Width + x) * 3];
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// A light from behind the eye and an ambient hemisphere with world up on top.
void LightFromTheEye() {
  CurrentLights = ViewLightSet{};
  CurrentLights.LightDirection = FixedVec{0, 0, -65536};
  CurrentLights.AmbientDirection = FixedVec{0, 65536, 0};
  for (int i = 0; i < 3; ++i) {
    CurrentLights.LightColour[i] = 200;
    CurrentLights.AmbientBase[i] = 60;
    CurrentLights.AmbientRange[i] = 100;
  }
}

// One frame of the posed figure (and its helmet on the head body), read back as RGB.
std::vector<uint8_t> DrawDriver(const FixedTransform* keys, int bodyCount, int headBody, int withHelmet) {
  FrameBegun = 0;
  NoRenderFlag = 0;
  BeginFrameWithClear();
  EXPECT_EQ(NoRenderFlag, 0);
  ObjectNode* figure = HumanSystem::Entries[HumanSystem::FindPose(0)].Levels[0];
  figure->DrawWithBones(&CameraMatrix, keys, bodyCount);
  if (withHelmet) {
    FixedTransform head;
    ComposeFixedTransforms(CameraMatrix, keys[headBody], head);
    HelmetNodes[0]->Draw(0, &head, nullptr);
  }
  Flush3DBatch();
  EndFrame();
  return ReadBackBufferRgb(Width, Height);
}

}  // namespace

TEST(OpenGlFigure, SeatedDriverWithHelmet) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  BuildTrigTables();
  const std::string temp = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  DisplayWidth = Width;
  DisplayHeight = Height;
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  SetUpSharedTextures();
  ASSERT_EQ(HumanSystem::Load(nullptr), 1);
  LoadHelmet();
  ASSERT_NE(HelmetNodes[0], nullptr);
  // With a device the run-time mesh gets real materials and filled buffers.
  ASSERT_NE(HelmetMesh, nullptr);
  EXPECT_EQ(HelmetMesh->elementCount, 2);
  ASSERT_GE(HelmetMesh->partCount, 1);
  EXPECT_NE(HelmetMesh->parts[0].vertices, nullptr);
  EXPECT_GT(HelmetMesh->parts[0].indexCount, 0);

  Animation sit;
  BodyArray& bodies = HumanSystem::BodyArrays[0];
  ASSERT_EQ(LoadMoveAnimation(&sit, "sit", "road", 0, &bodies), 1);
  const int headBody = HumanSystem::Skeletons[0].Limbs[0].FirstBody;  // the head is the first limb

  // From ahead and to the right of the hip point, 0.3 m up, looking back at the driver.
  FovFactor = 2.0f;
  const double eye[3] = {1.1, 1.0, 0.3}, length = 1.5166;
  MainView.Init(FixedVec{RoundToInt(eye[0] * 65536), RoundToInt(eye[1] * 65536), RoundToInt(eye[2] * 65536)},
                FixedVec{RoundToInt(eye[0] / length * 65536), RoundToInt(eye[1] / length * 65536),
                         RoundToInt(eye[2] / length * 65536)},
                65536, 10 << 16, FixedVec{0, 0, 65536});
  UpdateViewMatrix();
  LightFromTheEye();

  const std::vector<uint8_t> bare = DrawDriver(sit.Poses[0].Keys, bodies.BodyCount, headBody, 0);
  const std::vector<uint8_t> dressed = DrawDriver(sit.Poses[0].Keys, bodies.BodyCount, headBody, 1);
  const std::string png = std::string(KIVORA_BINARY_DIR) + "/figure_seated_driver.png";
  EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, dressed.data(), Width * 3), 0);

  // The suit covers the middle of the picture; the corners stay the cleared black.
  for (int dy = -4; dy <= 4; dy += 4)
    for (int dx = -4; dx <= 4; dx += 4) EXPECT_NE(At(dressed, Width / 2 + dx, Height / 2 + dy), 0u) << dx << " " << dy;
  for (int corner : {0, Width - 1}) {
    EXPECT_EQ(At(dressed, corner, 0), 0u);
    EXPECT_EQ(At(dressed, corner, Height - 1), 0u);
  }
  // The helmet is larger than the head: it changes pixels only above the shoulders.
  int changed = 0, changedBelow = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (At(bare, x, y) != At(dressed, x, y)) {
        ++changed;
        if (y > Height / 2) ++changedBelow;
      }
  EXPECT_GT(changed, 200);
  EXPECT_EQ(changedBelow, 0);

  FreeHelmet();
  HumanSystem::Free();
  ReleaseD3D();
  SetProgramFolder(temp);
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}
