// The pictures the content builder paints load as the shared textures name them.
#include <gtest/gtest.h>

#include <string>

#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "ui/message_lines.h"

// Loads the shared textures from the real game folder on the recording device, then checks that
// the materials listed hold a texture of their own and not the default one. Messages are cleared
// before the setup, so the history scanned at the end shows what this setup reported. The program
// folder and the compression setting are global, so both are saved first and put back last.
TEST(GeneratedPictures, EveryNamedPictureLoads) {
  std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  int oldCompress = CompressTextures;
  CompressTextures = 0;  // nothing is written into the game folder
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  ClearMessages();
  ASSERT_EQ(SetUpSharedTextures(), 1);
  const SharedMaterialSet& m = SharedMaterials;
  struct Named {
    const char* Name;
    Material* Mat;
    int AlphaTest;
  } pictures[] = {{"LEAF0ATEST", m.Leaves[0], 1}, {"LEAF1ATEST", m.Leaves[1], 1}, {"LEAF2ATEST", m.Leaves[2], 1},
                  {"LEAF3ATEST", m.Leaves[3], 1}, {"RACELINEALPHA", m.RaceLine, 0}, {"TYRE", m.Tyre, 0},
                  {"LOGOALPHA", m.Logo, 0},       {"DUSTALPHA", m.Dust, 0},         {"LIGHTALPHA", m.Light, 0},
                  {"BUTTALPHA", m.Button, 0},     {"SMLBALPHA", m.SmallButton, 0},  {"TavrinolALP24", NameLogoMaterial, 0}};
  for (const Named& p : pictures) {
    SCOPED_TRACE(p.Name);
    ASSERT_NE(p.Mat, nullptr);
    ASSERT_NE(p.Mat->texture, nullptr);
    EXPECT_NE(p.Mat->texture, DefaultTexture);
    EXPECT_NE(p.Mat->texture->texture, nullptr);
    // Both sides are reduced to yes or no: the four leaves pass with a non-zero alpha reference of
    // whatever size, while the others need exactly 0.
    EXPECT_EQ(p.Mat->texture->alphaRef != 0, p.AlphaTest != 0);
  }
  for (const MessageLine& line : MessageHistory)
    EXPECT_EQ(std::string(line.Text).find("Can't open"), std::string::npos) << line.Text;
  ReleaseD3D();
  CompressTextures = oldCompress;
  SetProgramFolder(old);
}
