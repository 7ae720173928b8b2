/*
 * Drives the device layer on the recording backend and checks what it leaves in the recorded
 * device state, the backend's counters and the layer's own globals. DeviceTest cases get a new 800
 * x 600 windowed device from the fixture and give it up afterwards. The two plain tests at the end
 * call PreInitialiseD3D and ReleaseD3D themselves, since one needs a creation that fails and the
 * other needs no device at all. Draws, resets and presents are compared with a count read just
 * before the step, so work done during start-up does not matter.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"
#include "graphics/vertex_buffers.h"

using DeviceTest = RecordingDeviceTest;

TEST_F(DeviceTest, CreationLeavesTheDocumentedStartingState) {
  // 2 is the state after a successful creation; a release or a failed creation puts it back to 0.
  EXPECT_EQ(D3DState, 2);
  const GpuDeviceState& s = D3DDevice->state;
  EXPECT_EQ(s.renderStates[RS_CULLMODE], (uint32_t)CULL_CCW);
  EXPECT_EQ(s.renderStates[RS_LIGHTING], 0u);
  EXPECT_EQ(s.renderStates[RS_SRCBLEND], (uint32_t)BLEND_SRCALPHA);
  EXPECT_EQ(s.renderStates[RS_DESTBLEND], (uint32_t)BLEND_INVSRCALPHA);
  EXPECT_EQ(s.renderStates[RS_DITHERENABLE], 1u);
  EXPECT_EQ(s.stageStates[0][TSS_COLORARG2], (uint32_t)TA_DIFFUSE);
  EXPECT_EQ(s.stageStates[0][TSS_ALPHAOP], (uint32_t)TOP_MODULATE);
  EXPECT_EQ(s.stageStates[3][TSS_MIPFILTER], (uint32_t)TEXF_POINT);
  EXPECT_EQ(s.stageStates[4][TSS_MINFILTER], (uint32_t)TEXF_POINT);  // stages 4 to 7 keep the device default
  EXPECT_EQ(s.constants[93][0], 0.5f);
  EXPECT_EQ(s.constants[92][3], 1.0f);
  EXPECT_EQ(s.viewport.Width, 800u);
  EXPECT_EQ(PresentParams.BackBufferWidth, 800u);
  EXPECT_EQ(PresentParams.Windowed, 1);
  EXPECT_EQ(BackBufferFormat, (uint32_t)FMT_X8R8G8B8);
  // The batches, the default texture and the block surfaces come with the device: the fixture has
  // made nothing else by this point.
  EXPECT_NE(Batch3D.vertices, nullptr);
  EXPECT_NE(ScreenBatch.indices, nullptr);
  EXPECT_NE(DefaultTexture, nullptr);
  EXPECT_NE(BlockSurfaces[1], nullptr);
  EXPECT_EQ(DeviceCaps.vertexShaderMajor, 1);
  EXPECT_EQ(DeviceCaps.vertexShaderMinor, 1);
  EXPECT_STREQ(AdapterTable[0].identifier.Description, "Recording device");
  EXPECT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);  // already made
}

TEST_F(DeviceTest, CapabilitiesAndDepthClasses) {
  const GpuCaps& c = DeviceCaps.caps;
  EXPECT_TRUE(c.TextureAddressCaps & PTADDRESSCAPS_CLAMP);
  EXPECT_TRUE(c.TextureAddressCaps & PTADDRESSCAPS_BORDER);
  EXPECT_TRUE(c.SrcBlendCaps & PBLENDCAPS_DESTCOLOR);
  EXPECT_TRUE(c.DestBlendCaps & PBLENDCAPS_SRCCOLOR);
  EXPECT_TRUE(c.TextureOpCaps & TEXOPCAPS_MODULATE2X);
  EXPECT_GE(c.MaxSimultaneousTextures, 2u);
  EXPECT_TRUE(c.Caps2 & CAPS2_DYNAMICTEXTURES);
  EXPECT_EQ(c.MaxTextureWidth, 4096u);
  EXPECT_TRUE(AdapterTable[0].canRenderWindowed);
  EXPECT_TRUE(AdapterTable[0].hardwareVertexProcessing);
  // DXT textures have to work under both display formats, as the mode list offers 32-bit and
  // 16-bit modes.
  EXPECT_EQ(D3DObject->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, 0, RTYPE_TEXTURE, FMT_DXT1), GPU_OK);
  EXPECT_EQ(D3DObject->CheckDeviceFormat(0, DEVTYPE_HAL, FMT_R5G6B5, 0, RTYPE_TEXTURE, FMT_DXT3), GPU_OK);
  // Indexed by depth class. Class 0 is missing on this backend, so a request for it has to move up
  // to class 1.
  EXPECT_EQ(DepthFormatAvailable[0], 0);
  EXPECT_EQ(DepthFormatAvailable[1], 1);
  EXPECT_EQ(DepthFormatAvailable[2], 1);
  EXPECT_EQ(DepthFormatAvailable[3], 1);
  // Hardware vertex processing makes the automatic choice the 24-bit class.
  EXPECT_EQ(AdapterTable[0].modes[0].depthFormat, (uint32_t)FMT_D24X8);
  // The adapter can process vertices in hardware, yet the mode records software processing. With
  // UseHardwareVertexProcessing at 1, the enumeration test in display_modes_test.cpp gets the
  // mixed flag instead.
  EXPECT_EQ(AdapterTable[0].modes[0].behaviourFlags, (uint32_t)CREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(DeviceTest, ModeListHoldsBothFormatsWithDefaultRefresh) {
  const AdapterRecord& a = AdapterTable[0];
  // 640 x 480: the 16-bit format (larger number) first, refresh 0 before 60.
  ASSERT_GE(a.modeCount, 4);
  struct Expect {
    uint32_t format, refresh;
    uint8_t is16;
  } first[4] = {{FMT_R5G6B5, 0, 1}, {FMT_R5G6B5, 60, 1}, {FMT_X8R8G8B8, 0, 0}, {FMT_X8R8G8B8, 60, 0}};
  // The assertion on modeCount ends the test before this loop could read past a shorter list.
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(a.modes[i].width, 640u);
    EXPECT_EQ(a.modes[i].format, first[i].format);
    EXPECT_EQ(a.modes[i].refreshRate, first[i].refresh);
    EXPECT_EQ(a.modes[i].is16Bit, first[i].is16);
  }
  // Sizes rise through the list, so the last entry is the largest mode.
  EXPECT_EQ(a.modes[a.modeCount - 1].width, 1920u);
  EXPECT_EQ(a.modes[a.modeCount - 1].height, 1080u);
}

// A Direct3D reset needs default-pool objects released first, while managed ones survive it. The
// test holds both kinds across a mode change: the managed texture and the mesh must keep their
// device objects, and the render target and batch buffers must be made again.
TEST_F(DeviceTest, ModeChangeResetsAndKeepsManagedObjects) {
  Texture* managed = nullptr;
  Texture* target = nullptr;
  ASSERT_EQ(CreateTexture("managed", 8, 8, FMT_A8R8G8B8, &managed, 0, 1, 0), 0);
  ASSERT_EQ(CreateTexture("target", 64, 64, FMT_X8R8G8B8, &target, 1, 1, 0), 0);
  VertexBufferObject* mesh = nullptr;
  ASSERT_EQ(CreateVertexBufferObject(4, 0, 100, &mesh), 0);
  GpuTexture* managedBefore = managed->texture;
  GpuVertexBuffer* meshBefore = mesh->buffer;
  VertexBufferObject* batchRecord = Batch3D.vertices;
  GpuVertexBuffer* batchBuffer = Batch3D.vertices->buffer;
  Select3DBatch();  // a batch selected and left empty holds its locks
  ASSERT_NE(Batch3D.locked, nullptr);

  int resets = D3DDevice->counts.resets;
  ChangeScreenMode(1024, 768, -1, 1);
  EXPECT_EQ(D3DDevice->counts.resets - resets, 1);
  EXPECT_EQ(D3DDevice->present.BackBufferWidth, 1024u);
  EXPECT_EQ(D3DDevice->state.viewport.Width, 1024u);
  EXPECT_EQ(managed->texture, managedBefore);
  EXPECT_EQ(mesh->buffer, meshBefore);
  // Only checked for being there: a texture made again may land at the old address, so comparing
  // pointers would prove nothing.
  EXPECT_NE(target->texture, nullptr);
  EXPECT_EQ(target->recreate, 0);
  EXPECT_EQ(Batch3D.vertices, batchRecord);  // the same record around a new buffer
  EXPECT_NE(Batch3D.vertices->buffer, nullptr);
  (void)batchBuffer;
  // The locked pointer led into the buffer that the reset replaced. Kept, it would send the next
  // vertex into freed memory, so it is dropped together with the vertex count.
  EXPECT_EQ(Batch3D.locked, nullptr);
  EXPECT_EQ(Batch3D.vertexCount, 0);
  // Surfaces taken from the device have to be fetched again too; RestoreBackBuffer later binds
  // SavedBackBuffer as the render target.
  EXPECT_NE(BlockSurfaces[0], nullptr);
  EXPECT_NE(SavedBackBuffer, nullptr);

  // The batches work after the reset.
  BeginFrame();
  Set3DMaterial(nullptr);
  int a = Add3DVertex(0, 0, 0, 0, 0, 0xFFFFFFFF), b = Add3DVertex(1, 0, 0, 0, 0, 0xFFFFFFFF),
      c = Add3DVertex(0, 1, 0, 0, 0, 0xFFFFFFFF);
  AddBatchTriangle(a, b, c);
  // Read after the triangle is added and before the frame ends, so the one draw counted must come
  // from EndFrame flushing the batch.
  int draws = D3DDevice->counts.draws;
  EndFrame();
  EXPECT_EQ(D3DDevice->counts.draws - draws, 1);

  resets = D3DDevice->counts.resets;
  ChangeScreenMode(1024, 768, -1, 1);  // nothing changed: nothing happens
  EXPECT_EQ(D3DDevice->counts.resets, resets);
}

// A lost device goes through two stages: while it is lost no reset can succeed, and once it
// answers GPUERR_DEVICENOTRESET a reset is due. CheckDeviceReady returns false in both, including
// the call that performs the reset, so drawing resumes one call later.
TEST_F(DeviceTest, LostDeviceIsResetOnceRestored) {
  D3DDevice->SimulateDeviceLoss(1);
  EXPECT_FALSE(CheckDeviceReady());
  EXPECT_EQ(D3DDevice->Present(nullptr, nullptr, nullptr, nullptr), GPUERR_DEVICELOST);
  int resets = D3DDevice->counts.resets;
  D3DDevice->SimulateDeviceLoss(0);
  EXPECT_EQ(D3DDevice->TestCooperativeLevel(), GPUERR_DEVICENOTRESET);
  EXPECT_FALSE(CheckDeviceReady());  // this frame runs the reset
  EXPECT_EQ(D3DDevice->counts.resets - resets, 1);
  EXPECT_TRUE(CheckDeviceReady());
  // A reset returns render states to the Direct3D defaults, where the alpha reference is 0.
  // Finding 128 shows that the layer has set its own states again.
  EXPECT_EQ(D3DDevice->state.renderStates[RS_ALPHAREF], 128u);
}

// Direct3D refuses a second BeginScene inside an open scene, so SceneOpen has to turn repeated
// begins and ends into no-ops.
TEST_F(DeviceTest, FrameBracketIsIdempotent) {
  BeginFrame();
  BeginFrame();
  EXPECT_EQ(SceneOpen, 1);
  EXPECT_TRUE(D3DDevice->state.inScene);
  EndFrame();
  EndFrame();
  EXPECT_FALSE(D3DDevice->state.inScene);
  BeginFrame();
  int presents = D3DDevice->counts.presents;
  // The frame is still open here; PresentFrame has to close the scene itself before presenting.
  EXPECT_EQ(PresentFrame(), GPU_OK);
  EXPECT_EQ(SceneOpen, 0);
  EXPECT_EQ(D3DDevice->counts.presents - presents, 1);
}

TEST_F(DeviceTest, RenderTextureSwapsTheTargetAndBack) {
  Texture* target = nullptr;
  ASSERT_EQ(CreateTexture("rtt", 256, 256, FMT_X8R8G8B8, &target, 1, 1, 0), 0);
  // The display size follows the target, so DisplayWidth becomes 256 until RestoreBackBuffer puts
  // 800 back. The 1 asks for a depth surface matching the texture's size.
  SetRenderTexture(target, 1);
  EXPECT_EQ(DisplayWidth, 256);
  EXPECT_EQ(D3DDevice->state.renderTarget->texture, target->texture);
  EXPECT_EQ(D3DDevice->state.depthSurface, GetDepthSurface(256));
  EXPECT_EQ(GetDepthSurface(256), GetDepthSurface(256));  // made once
  EXPECT_EQ(D3DDevice->state.viewport.Width, 256u);
  RestoreBackBuffer();
  EXPECT_EQ(DisplayWidth, 800);
  EXPECT_EQ(D3DDevice->state.renderTarget, SavedBackBuffer);
  EXPECT_EQ(D3DDevice->state.depthSurface, SavedDepthSurface);
  // Without a depth surface there is nothing to test against, so the depth test must go off as
  // well.
  SetRenderTexture(target, 0);
  EXPECT_EQ(D3DDevice->state.depthSurface, nullptr);
  EXPECT_EQ(GetRenderStateCached(RS_ZENABLE), 0u);
  ClearScreen(0, 1, 1);  // no depth surface: the colour is still cleared
  RestoreBackBuffer();
}

// A failed creation must also undo what PreInitialiseD3D made, leaving the globals ready for a
// second attempt from the beginning.
TEST(DeviceCreation, FailureReturnsToNothingMade) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 5), 0);
  EXPECT_EQ(CurrentAdapterIndex, 0);  // an adapter index past the list selects adapter 0
  // The test never clears this flag, yet the creation further down succeeds: it spoils one
  // attempt.
  GpuFailNextCreateDevice = 1;
  EXPECT_EQ(CreateD3DDevice(nullptr, 0, 3), -1);
  EXPECT_EQ(D3DObject, nullptr);
  EXPECT_EQ(D3DState, 0);
  ReleaseD3D();  // nothing left to free twice
  ASSERT_EQ(PreInitialiseD3D(0, 1, 0, 0, 0), 0);
  // The last argument picks the entry in the mode list and ends up in currentMode.
  EXPECT_EQ(CreateD3DDevice(nullptr, 1, 3), 0);
  EXPECT_EQ(AdapterTable[0].currentMode, 3);
  EXPECT_EQ(PresentParams.Flags, (uint32_t)PRESENTFLAG_LOCKABLE_BACKBUFFER);
  EXPECT_EQ(PresentParams.AutoDepthStencilFormat, (uint32_t)FMT_D16);  // choice 1 is the 16-bit class
  ReleaseD3D();
  EXPECT_EQ(D3DState, 0);
  EXPECT_EQ(D3DDevice, nullptr);
}

// Needs the adapter table but no device: FillPresentParameters works from the globals, so the test
// changes those and fills again.
TEST(PresentParameters, SizesAndFullScreenSettings) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 1, 0), 0);
  // Sizes below 8 are raised to 8 on each side separately, so 4 x 2 becomes 8 x 8.
  DisplayWidth = 4;
  DisplayHeight = 2;
  FillPresentParameters(0);
  EXPECT_EQ(PresentParams.BackBufferWidth, 8u);
  EXPECT_EQ(PresentParams.BackBufferHeight, 8u);
  // Direct3D 8 accepts only the default interval, 0, in a window; the other intervals appear once
  // WindowedFlag is 0.
  EXPECT_EQ(PresentParams.FullScreen_PresentationInterval, 0u);
  WindowedFlag = 0;
  AdapterTable[0].currentMode = 1;  // 640 x 480, 16-bit, 60 Hz
  // In full screen the format and refresh rate come from the chosen mode record, not from the
  // desktop.
  FillPresentParameters(0);
  EXPECT_EQ(PresentParams.BackBufferFormat, (uint32_t)FMT_R5G6B5);
  EXPECT_EQ(PresentParams.BackBufferCount, 2u);
  EXPECT_EQ(PresentParams.FullScreen_RefreshRateInHz, 60u);
  EXPECT_EQ(PresentParams.FullScreen_PresentationInterval, (uint32_t)PRESENT_INTERVAL_ONE);
  VerticalSync = 0;
  FillPresentParameters(0);
  EXPECT_EQ(PresentParams.FullScreen_PresentationInterval, (uint32_t)PRESENT_INTERVAL_IMMEDIATE);
  // These globals outlive the test, and the DeviceTest cases expect an 800 x 600 window.
  WindowedFlag = 1;
  DisplayWidth = 800;
  DisplayHeight = 600;
  ReleaseD3D();
}
