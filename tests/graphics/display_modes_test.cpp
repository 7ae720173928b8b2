/*
 * Checks how a screen size is classed by its shape and how the adapter's modes become the sorted
 * list the program offers. The last two tests create D3DObject and set the choice globals by hand
 * before enumerating, so they also have to release and clear what they made.
 */
#include <gtest/gtest.h>

#include "graphics/d3d_device.h"
#include "test_support/temp_folder.h"

// Worked ratios: 3072 / 768 = 4 and 3840 / 1024 = 3.75 are class 1, 1280 / 720 = 1.78 is class 2,
// and 1280 / 1024 = 1.25 is class 0.
TEST(DisplayModes, AspectClasses) {
  struct {
    uint32_t w, h;
    int aspect;
  } cases[] = {{3072, 768, 1}, {1280, 1024, 0}, {1280, 720, 2}, {640, 480, 0}, {3840, 1024, 1}, {1920, 1080, 2}};
  for (const auto& c : cases) EXPECT_EQ(DisplayAspectClass(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

TEST(DisplayModes, EnumerationAddsDefaultRefreshAndSorts) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  D3DObject = CreateGpuSystem();
  // Three of the seven modes drop out. The four left gain one entry, 1024 x 768 at refresh 0,
  // which makes five; the 800 x 600 modes already have refresh 0.
  D3DObject->SetModes({{1024, 768, 85, FMT_X8R8G8B8},
                       {1024, 768, 60, FMT_X8R8G8B8},
                       {1024, 768, 60, FMT_X8R8G8B8},  // duplicate
                       {800, 600, 0, FMT_R5G6B5},
                       {800, 600, 0, FMT_X8R8G8B8},
                       {512, 384, 60, FMT_X8R8G8B8},    // too small
                       {1024, 768, 60, FMT_A8R8G8B8}});  // not a display format
  DepthFormatChoice = -1;
  UseHardwareVertexProcessing = 1;
  ASSERT_EQ(EnumerateAdapters(0), 1);
  const AdapterRecord& a = AdapterTable[0];
  struct {
    uint32_t w, format, refresh;
  } expect[] = {{800, FMT_R5G6B5, 0}, {800, FMT_X8R8G8B8, 0}, {1024, FMT_X8R8G8B8, 0}, {1024, FMT_X8R8G8B8, 60},
                {1024, FMT_X8R8G8B8, 85}};
  ASSERT_EQ(a.modeCount, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(a.modes[i].width, expect[i].w) << i;
    EXPECT_EQ(a.modes[i].format, expect[i].format) << i;
    EXPECT_EQ(a.modes[i].refreshRate, expect[i].refresh) << i;
    EXPECT_EQ(a.modes[i].behaviourFlags, (uint32_t)CREATE_MIXED_VERTEXPROCESSING);
  }
  EXPECT_EQ(UseHardwareVertexProcessing, 1);
  // The table owns its mode array, and ReleaseD3D is not called here.
  delete[] AdapterTable[0].modes;
  AdapterTable[0].modes = nullptr;
  AdapterCount = 0;
  D3DObject->Release();
  D3DObject = nullptr;
}

TEST(DisplayModes, NoUsableModeFailsPreInitialisation) {
  // A depth choice of 0 still finds the 16-bit class when 15-bit is missing.
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  D3DObject = CreateGpuSystem();
  uint32_t depth = 0;
  DepthFormatChoice = 0;
  EXPECT_EQ(ChooseDepthFormat(0, FMT_X8R8G8B8, &depth), 1);
  EXPECT_EQ(depth, (uint32_t)FMT_D16);
  // The class actually found is written back over the request.
  EXPECT_EQ(DepthFormatChoice, 1);
  D3DObject->SetModes({{320, 240, 60, FMT_X8R8G8B8}});
  // Its one mode is too small, so the adapter is not counted.
  EXPECT_EQ(EnumerateAdapters(0), 0);
  D3DObject->Release();
  D3DObject = nullptr;
}
