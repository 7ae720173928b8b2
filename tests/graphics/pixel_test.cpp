// Real rendering through the OpenGL path (headless EGL on Mesa), read back
// through the screenshot: one table of cases, each drawn on a fresh device.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/screenshot.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shaders.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"

namespace {

// The width of 256 lets the ramp case give each 8-bit value a column of its own.
const int Width = 256, Height = 64;

// An expected pixel: x and y count from the top left, rgb is 0xRRGGBB without alpha, and tolerance
// is the largest difference allowed in each channel, not in the sum.
struct Probe {
  int x, y;
  uint32_t rgb;
  int tolerance;
};

// Copied byte for byte into the vertex buffer, so the order and size of the fields (32 bytes in
// all) must match vertex kind 13.
struct Vertex13 {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

// Draws screen triangles with their own z, rhw and specular (vertex kind 13).
void DrawScreenVertices(const std::vector<Vertex13>& vertices) {
  // Goes straight to the device and past the batches, so the caller must have set the texture and
  // states it needs.
  VertexBufferObject* vb = nullptr;
  ASSERT_EQ(CreateVertexBufferObject(13, 0, (int)vertices.size(), &vb), 0);
  uint8_t* p;
  vb->Lock(0, &p, 0, (int)vertices.size());
  memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex13));
  vb->Unlock();
  SetVertexSource(vb);
  SetVertexShaderCached(GetVertexFormat(13));
  // Comes after the last state change and before the draw, because the device is called directly
  // here and no batch flush does it.
  FlushStateCache();
  D3DDevice->DrawPrimitive(PT_TRIANGLELIST, 0, (uint32_t)vertices.size() / 3);
  vb->Free();
  delete vb;
}

// Corners a, b, c and d are top left, top right, bottom left and bottom right. The two triangles
// share the diagonal from b to c, and all corners have the same z and rhw.
std::vector<Vertex13> Quad13(float x0, float y0, float x1, float y1, float z, uint32_t diffuse,
                             uint32_t specular = 0, float rhw = 1.0f) {
  Vertex13 a{x0, y0, z, rhw, diffuse, specular, 0, 0}, b{x1, y0, z, rhw, diffuse, specular, 1, 0},
      c{x0, y1, z, rhw, diffuse, specular, 0, 1}, d{x1, y1, z, rhw, diffuse, specular, 1, 1};
  return {a, b, c, b, d, c};  // clockwise on the screen
}

// A screen quad through the screen batch in pixels, clockwise.
void ScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1) {
  // The quad only joins the batch here. It is drawn at the next flush or at the end of the frame,
  // so a state changed before then would affect it as well.
  int a = AddScreenVertexPixels(x0, y0, u0, v0, colour), b = AddScreenVertexPixels(x1, y0, u1, v0, colour),
      c = AddScreenVertexPixels(x0, y1, u0, v1, colour), d = AddScreenVertexPixels(x1, y1, u1, v1, colour);
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(b, d, c);
}

Texture* SolidTexture(const char* name, int w, int h, const std::function<uint32_t(int, int)>& texel) {
  Texture* t = nullptr;
  // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot be used in a function that
  // returns a value.
  EXPECT_EQ(CreateTexture(name, w, h, FMT_A8R8G8B8, &t, 0, 1, 0), 0);
  GpuLockedRect r;
  t->texture->LockRect(0, &r, nullptr, 0);
  // Rows are stepped by the pitch in bytes, not by w * 4, because a locked row may be longer than
  // its texels.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) ((uint32_t*)((uint8_t*)r.pBits + y * r.Pitch))[x] = texel(x, y);
  t->texture->UnlockRect(0);
  return t;
}

// Plane at constant depth in front of the camera, with identity view and projection.
void FlatWorldSetup() {
  // With both matrices identity, vertex positions are already clip coordinates: x from -1 to 1
  // spans the 256 pixels and y = 1 is the top. The projection goes both to the program's global
  // and to the device, so that the two agree.
  Matrix4 identity;
  SetIdentityMatrix(&identity);
  ProjectionMatrix = identity;
  GpuMatrix g;
  memcpy(&g, &identity, sizeof g);
  D3DDevice->SetTransform(TS_PROJECTION, &g);
  SetViewMatrix(nullptr);
}

// One row of the table. The draw function runs inside an open frame on a cleared screen and must
// leave a frame open, because the test ends it. Probes may be empty when a case is judged in
// another way.
struct PixelCase {
  const char* name;
  uint32_t background;
  std::function<void()> draw;
  std::vector<Probe> probes;
};

// Expected values without alpha; the colours passed to the drawing calls carry it in their top
// byte.
const uint32_t Black = 0x000000, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

// The table is built before any device exists, so textures and materials have to be made inside
// the draw functions, never while the list is filled.
std::vector<PixelCase> Cases() {
  std::vector<PixelCase> cases;
  cases.push_back({"untextured modulate reads white from the empty stage", Black,
                   [] {
                     SetScreenMaterial(nullptr);
                     ScreenQuad(0, 0, 32, 32, 0xFF336699);
                     // A disabled stage 1 disables stage 2 as well.
                     FlushScreenBatch();
                     // The first quad has been flushed by now, so these states can only touch the
                     // second. Both quads must show the plain vertex colour.
                     SetStageStateCached(2, TSS_COLOROP, TOP_ADD);
                     SetStageStateCached(2, TSS_COLORARG1, TA_TFACTOR);
                     SetScreenMaterial(nullptr);
                     ScreenQuad(40, 0, 72, 32, 0xFF336699);
                   },
                   {{16, 16, 0x336699, 0}, {16, 0, 0x336699, 0}, {56, 16, 0x336699, 0}, {100, 16, Black, 0}}});
  cases.push_back({"every flush draws its own vertices, past the first lock range too", Black,
                   [] {
                     SetScreenMaterial(nullptr);
                     ScreenQuad(0, 0, 32, 32, 0xFFFF0000);
                     FlushScreenBatch();
                     SetScreenMaterial(nullptr);
                     ScreenQuad(40, 0, 72, 32, 0xFF00FF00);
                     FlushScreenBatch();
                     // 2100 quads fill more than one locked range of vertices and
                     // of indices; only the last one shows.
                     SetScreenMaterial(nullptr);
                     // These quads are black on black, so they leave no trace themselves. With the
                     // blue one the batch receives 2100 quads, that is 8400 vertices and 12600
                     // indices, and blue appears only if the batch carries on correctly after
                     // filling up.
                     for (int i = 0; i < 2099; i++) ScreenQuad(120, 40, 150, 60, 0xFF000000);
                     ScreenQuad(80, 0, 112, 32, 0xFF0000FF);
                     FlushScreenBatch();
                     SetScreenMaterial(nullptr);
                     // Shows that a batch started after the overflowing one still draws its own
                     // vertices.
                     ScreenQuad(160, 0, 192, 32, 0xFFFFFF00);
                   },
                   {{16, 16, Red, 0}, {56, 16, Green, 0}, {96, 16, Blue, 0}, {176, 16, 0xFFFF00, 0},
                    {135, 50, Black, 0}, {200, 16, Black, 0}}});
  cases.push_back({"modulate 2x and add are clamped", Black,
                   [] {
                     // Modulate 2x by channel: 0x40 gives 64 x 192 / 255 x 2 = 96 (0x60), 0xF0
                     // gives 361 and is clamped to 255, and 0x20 gives 48 (0x30).
                     Texture* grey = SolidTexture("grey", 4, 4, [](int, int) { return 0xFFC0C0C0u; });
                     SetScreenMaterial(CreateMaterial(grey, 1, 0, 0, 0, nullptr));
                     ScreenQuad(0, 0, 32, 32, 0xFF40F020);
                     FlushScreenBatch();
                     SetScreenMaterial(CreateMaterial(grey, 0, 0, 0, 0, nullptr));
                     // Set after the material, so that adding is the operation in force when the
                     // quad is drawn: 0x40 + 0xC0 = 0x100 is clamped to 0xFF, while 0x20 + 0xC0 =
                     // 0xE0 still fits.
                     SetStageStateCached(0, TSS_COLOROP, TOP_ADD);
                     ScreenQuad(40, 0, 72, 32, 0xFF40F020);
                   },
                   {{16, 16, 0x60FF30, 1}, {56, 16, 0xFFFFE0, 1}}});
  cases.push_back({"alpha test at 127 and 128", Black,
                   [] {
                     SetScreenMaterial(nullptr);
                     SetRenderStateCached(RS_ALPHATESTENABLE, 1);  // reference 128, greater-equal
                     // Alpha 0x7F is 127, one below the reference, and must vanish; 0x80 is 128
                     // and must pass.
                     ScreenQuad(0, 0, 32, 32, 0x7FFFFFFF);
                     ScreenQuad(40, 0, 72, 32, 0x80FFFFFF);
                   },
                   {{16, 16, Black, 0}, {56, 16, 0xFFFFFF, 0}}});
  cases.push_back({"linear fog at a known depth", Black,
                   [] {
                     SetProjection(0.7853975f, 10.0f, 1000.0f);
                     SetViewMatrix(nullptr);
                     EnableFog(1);
                     // At depth 60 the fog factor is (110 - 60) / (110 - 10) = 0.5, so white and
                     // red fog mix equally into 0xFF8080.
                     SetFogRange(0x00FF0000, 10.0f, 110.0f);
                     Set3DMaterial(nullptr);
                     SetFogColourMode(1);
                     SetRenderStateCached(RS_CULLMODE, CULL_NONE);
                     int a = Add3DVertex(-100, 100, 60, 0, 0, 0xFFFFFFFF), b = Add3DVertex(100, 100, 60, 0, 0, 0xFFFFFFFF),
                         c = Add3DVertex(0, -100, 60, 0, 0, 0xFFFFFFFF);
                     AddBatchTriangle(a, b, c);
                   },
                   {{128, 32, 0xFF8080, 1}}});
  cases.push_back({"fog is clamped at the vertices before it is interpolated", Black,
                   [] {
                     FlatWorldSetup();
                     EnableFog(1);
                     // Clamped at the vertices, the factors are 1 and 0 and the middle gets 0.5,
                     // half fogged. Interpolating 3 and -1 unclamped would give 1 in the middle,
                     // which is plain white, so the centre probe tells the two apart.
                     SetFogRange(0x00FF0000, 0.5f, 0.75f);  // z 0 gives 3, z 1 gives -1
                     Set3DMaterial(nullptr);
                     SetFogColourMode(1);
                     int a = Add3DVertex(-1, 1, 0, 0, 0, 0xFFFFFFFF), b = Add3DVertex(1, 1, 1, 0, 0, 0xFFFFFFFF),
                         c = Add3DVertex(-1, -1, 0, 0, 0, 0xFFFFFFFF), d = Add3DVertex(1, -1, 1, 0, 0, 0xFFFFFFFF);
                     AddBatchTriangle(a, b, c);
                     AddBatchTriangle(b, d, c);
                   },
                   {{128, 32, 0xFF8080, 2}, {1, 32, 0xFFFFFF, 2}}});
  cases.push_back({"specular is added after the stages and before fog", Black,
                   [] {
                     SetRenderStateCached(RS_SPECULARENABLE, 1);
                     EnableFog(1);
                     SetFogColourMode(1);
                     // At z 0 this range would give no fog at all. The fog seen in this case comes
                     // from the alpha of the specular colour, as screen vertices bring their own
                     // factor.
                     SetFogRange(0x00FF0000, 0, 1);
                     BindTexture(0, nullptr);
                     // Diffuse 0x40 plus specular 0x20 is 0x60, and the factor is 0x80 / 255,
                     // about 0.5. Green becomes 96 x 0.5 = 0x30 and red 48 + 127 = 0xAF. Adding
                     // specular after the fog would leave green at 0x40.
                     DrawScreenVertices(Quad13(0, 0, 32, 32, 0, 0xFF404040, 0x80202020));
                   },
                   {{16, 16, 0xAF3030, 2}}});
  cases.push_back({"counter-clockwise world and screen triangles are culled by default", Black,
                   [] {
                     SetScreenMaterial(nullptr);
                     int a = AddScreenVertexPixels(0, 0, 0, 0, 0xFFFF0000), b = AddScreenVertexPixels(30, 0, 0, 0, 0xFFFF0000),
                         c = AddScreenVertexPixels(0, 30, 0, 0, 0xFFFF0000);
                     AddBatchTriangle(a, b, c);  // clockwise: drawn
                     int d = AddScreenVertexPixels(40, 0, 0, 0, 0xFFFF0000), e = AddScreenVertexPixels(70, 0, 0, 0, 0xFFFF0000),
                         f = AddScreenVertexPixels(40, 30, 0, 0, 0xFFFF0000);
                     AddBatchTriangle(d, f, e);  // counter-clockwise: culled
                     FlatWorldSetup();
                     Set3DMaterial(nullptr);
                     // In pixels this triangle starts at x 102 and y 3, so the probe at (108, 10)
                     // lies inside it. The culled one below starts at x 179, around the probe at
                     // (185, 10).
                     int g = Add3DVertex(-0.2f, 0.9f, 0.5f, 0, 0, 0xFF00FF00), h = Add3DVertex(0.2f, 0.9f, 0.5f, 0, 0, 0xFF00FF00),
                         i = Add3DVertex(-0.2f, -0.9f, 0.5f, 0, 0, 0xFF00FF00);
                     AddBatchTriangle(g, h, i);  // clockwise as seen: drawn
                     int j = Add3DVertex(0.4f, 0.9f, 0.5f, 0, 0, 0xFF00FF00), k = Add3DVertex(0.8f, 0.9f, 0.5f, 0, 0, 0xFF00FF00),
                         l = Add3DVertex(0.4f, -0.9f, 0.5f, 0, 0, 0xFF00FF00);
                     AddBatchTriangle(j, l, k);  // counter-clockwise: culled
                   },
                   {{5, 5, Red, 0}, {45, 5, Black, 0}, {108, 10, Green, 0}, {185, 10, Black, 0}}});
  cases.push_back({"an additive second pass with depth-equal leaves no speckles", Black,
                   [] {
                     SetProjection(0.7853975f, 10.0f, 1000.0f);
                     SetViewMatrix(nullptr);
                     SetRenderStateCached(RS_CULLMODE, CULL_NONE);
                     // Both passes must send identical positions, since the second is tested for
                     // equal depth. The slope from z 40 to z 200 makes any difference in the
                     // computed depth show up as missed pixels.
                     auto tilted = [](uint32_t colour) {
                       int a = Add3DVertex(-60, 30, 40, 0, 0, colour), b = Add3DVertex(60, 30, 200, 0, 0, colour),
                           c = Add3DVertex(-60, -30, 40, 0, 0, colour), d = Add3DVertex(60, -30, 200, 0, 0, colour);
                       AddBatchTriangle(a, b, c);
                       AddBatchTriangle(b, d, c);
                     };
                     Set3DMaterial(nullptr);
                     tilted(0xFF404040);
                     // The first pass has to be drawn, and its depth written, before the blend and
                     // depth states change.
                     Flush3DBatch();
                     // The second pass runs another program over the same positions.
                     SetRenderStateCached(RS_ALPHABLENDENABLE, 1);
                     SetRenderStateCached(RS_SRCBLEND, BLEND_ONE);
                     SetRenderStateCached(RS_DESTBLEND, BLEND_ONE);
                     // A pixel that passes gets 0x40 + 0x40 = 0x80. One whose depth differs in the
                     // slightest stays at 0x40 and counts as a speckle.
                     SetRenderStateCached(RS_ZFUNC, CMP_EQUAL);
                     Set3DMaterial(nullptr);
                     // Taking the vertex colour alone gives the same result as modulating it with
                     // white, so the colour stays the same while the program differs.
                     SetStageStateCached(0, TSS_COLOROP, TOP_SELECTARG2);
                     tilted(0xFF404040);
                   },
                   {}});
  cases.push_back({"multiply blend", 0x808080,
                   [] {
                     SetScreenMaterial(nullptr);
                     SetRenderStateCached(RS_ALPHABLENDENABLE, 1);
                     // The result is source times destination and nothing else: 0x80 x 0x80 / 255
                     // = 0x40, 0xFF keeps the 0x80 of the background, and 0x40 gives 0x20.
                     SetRenderStateCached(RS_SRCBLEND, BLEND_DESTCOLOR);
                     SetRenderStateCached(RS_DESTBLEND, BLEND_ZERO);
                     ScreenQuad(0, 0, 32, 32, 0xFF80FF40);
                   },
                   {{16, 16, 0x408020, 1}, {50, 16, 0x808080, 0}}});
  {
    std::vector<Probe> ramp;
    for (int i = 0; i < 256; i++) ramp.push_back({i, 8, (uint32_t)(i * 0x010101), 0});
    cases.push_back({"a 0 to 255 ramp gives pixel i the value i, with rhw not dividing the coordinates", Black,
                     [] {
                       Texture* t = SolidTexture("ramp", 256, 1, [](int x, int) { return 0xFF000000u | x * 0x010101u; });
                       SetScreenMaterial(CreateMaterial(t, 0, 0, 0, 0, nullptr));
                       // Clamping keeps samples at either end from blending with the texel at the
                       // opposite end.
                       SetStageStateCached(0, TSS_ADDRESSU, TADDRESS_CLAMP);
                       FlushScreenBatch();
                       // The half-pixel shift makes u = (i + 0.5) / 256 at screen coordinate i,
                       // the centre of texel i, so the probes can demand exact values. The last
                       // argument is an rhw of 0.5, which must not scale the positions.
                       std::vector<Vertex13> q = Quad13(-0.5f, 0, 255.5f, 16, 0, 0xFFFFFFFF, 0, 0.5f);
                       DrawScreenVertices(q);
                     },
                     ramp});
  }
  cases.push_back({"a clear inside a viewport touches only the viewport", Blue,
                   [] {
                     // The rectangle covers pixels 10 to 29 in both directions. The probes sit on
                     // its first and last pixels and just outside, at 9 and 30.
                     SetViewportRect(10, 10, 20, 20);
                     ClearScreen(0xFFFF0000, 1, 1);
                     SetViewportRect(0, 0, 0, 0);
                   },
                   {{10, 10, Red, 0}, {29, 29, Red, 0}, {9, 15, Blue, 0}, {30, 15, Blue, 0}, {15, 30, Blue, 0}}});
  cases.push_back({"clip z runs from 0 to w and screen vertices keep their z", Black,
                   [] {
                     // With the usual Direct3D projection, z 9.9 becomes 1000 / 990 x (9.9 - 10),
                     // about -0.1, with w 9.9. That is outside 0 to w but inside OpenGL's own
                     // range of -w to w, where the triangle would wrongly show.
                     SetProjection(0.7853975f, 10.0f, 1000.0f);
                     SetViewMatrix(nullptr);
                     SetRenderStateCached(RS_CULLMODE, CULL_NONE);
                     Set3DMaterial(nullptr);
                     // Just nearer than the near plane: clipped away.
                     int a = Add3DVertex(-50, 50, 9.9f, 0, 0, 0xFFFFFFFF), b = Add3DVertex(50, 50, 9.9f, 0, 0, 0xFFFFFFFF),
                         c = Add3DVertex(0, -50, 9.9f, 0, 0, 0xFFFFFFFF);
                     AddBatchTriangle(a, b, c);
                     Flush3DBatch();
                     BindTexture(0, nullptr);
                     DrawScreenVertices(Quad13(200, 0, 240, 40, 0.6f, 0xFFFF0000));
                     DrawScreenVertices(Quad13(200, 0, 240, 40, 0.7f, 0xFF00FF00));  // behind: hidden
                     // Covers only the right half, so the left half still shows whether the green
                     // quad stayed hidden behind the red one.
                     DrawScreenVertices(Quad13(220, 0, 240, 40, 0.5f, 0xFF0000FF));  // in front
                   },
                   {{128, 32, Black, 0}, {205, 20, Red, 0}, {230, 20, Blue, 0}}});
  cases.push_back({"render to texture is sampled the right way up, row 0 at the top", Black,
                   [] {
                     Texture* target = nullptr;
                     ASSERT_EQ(CreateTexture("target", 64, 64, FMT_X8R8G8B8, &target, 1, 1, 0), 0);
                     SetRenderTexture(target, 0);
                     BeginFrame();
                     ClearScreen(0xFF000000, 0, 1);
                     SetScreenMaterial(nullptr);
                     // Fills the top quarter of the target. It is later drawn at its own size, so
                     // an upside-down image would put the red in rows 48 to 63 instead.
                     ScreenQuad(0, 0, 64, 16, 0xFFFF0000);
                     // Ending the frame draws the waiting quad while the texture is still the
                     // target; restoring the back buffer first would send it to the screen.
                     EndFrame();
                     RestoreBackBuffer();
                     // Opens the frame that the test ends after this function returns.
                     BeginFrame();
                     ClearScreen(0xFF000000, 1, 1);
                     SetScreenMaterial(CreateMaterial(target, 0, 0, 0, 0, nullptr));
                     ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
                   },
                   {{32, 2, Red, 0}, {32, 12, Red, 0}, {32, 40, Black, 0}, {100, 0, Black, 0}}});
  cases.push_back({"a reset keeps managed textures and remakes render targets", Black,
                   [] {
                     Texture* t = SolidTexture("kept", 4, 4, [](int, int) { return 0xFF00FF00u; });
                     Texture* target = nullptr;
                     ASSERT_EQ(CreateTexture("remade", 32, 32, FMT_X8R8G8B8, &target, 1, 1, 0), 0);
                     // Closes the frame opened by the test before the screen mode changes.
                     EndFrame();
                     // Changes the height and then puts it back, so that the mode really changes
                     // while the screenshot still ends up at the size the test checks.
                     ChangeScreenMode(Width, Height + 8, -1, 1);
                     ChangeScreenMode(Width, Height, -1, 1);
                     ASSERT_NE(target->texture, nullptr);
                     BeginFrame();
                     ClearScreen(0xFF000000, 1, 1);
                     // The texels are not written again after the changes, so green can only come
                     // from contents that were kept.
                     SetScreenMaterial(CreateMaterial(t, 0, 0, 0, 0, nullptr));
                     ScreenQuad(0, 0, 32, 32, 0xFFFFFFFF);
                   },
                   {{16, 16, Green, 0}, {48, 16, Black, 0}}});
  return cases;
}

// Expects tightly packed rows of three bytes per pixel, top row first, exactly Width pixels wide.
// The coordinates are not checked.
uint32_t At(const unsigned char* rgb, int x, int y) {
  const unsigned char* p = rgb + (y * Width + x) * 3;
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// Compares channel by channel as signed numbers: with tolerance 1, 0xFF8080 matches 0xFE8180 but
// not 0xFD8080. Bits above the lowest 24 are ignored.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = (int)((a >> shift) & 255) - (int)((b >> shift) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace

TEST(OpenGlPixels, TableOfCases) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  CreateDirectoryA("data");
  // The parent has to exist first, because CreateDirectory makes one level at a time.
  CreateDirectoryA("data\\shots");
  for (const PixelCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    // The size must be in place before the device is created, since the screenshot is later
    // required to have it.
    DisplayWidth = Width;
    DisplayHeight = Height;
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    EXPECT_NE(std::string(D3DDevice->RendererName()), "");
    BeginFrame();
    ClearScreen(0xFF000000 | c.background, 1, 1);
    c.draw();
    // Draws whatever the case left in the batches, so the screenshot sees the finished picture.
    EndFrame();
    ASSERT_EQ(SaveScreenshot("data\\shots\\kvo_00000001.bmp"), 0);
    int w = 0, h = 0, n = 0;
    std::string path = folder.Path() + "/data/shots/kvo_00000001.bmp";
    // Asking for three channels fixes the layout that At relies on, whatever the file holds.
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(w, Width);
    ASSERT_EQ(h, Height);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(At(rgb, p.x, p.y), p.rgb, p.tolerance))
          << "pixel " << p.x << "," << p.y << " is " << std::hex << At(rgb, p.x, p.y) << " not " << p.rgb;
    // The case is found by a word in its name. If it is renamed without that word, this check
    // silently stops running, and the case has no probes of its own.
    if (std::string(c.name).find("speckles") != std::string::npos) {
      int drawn = 0, speckles = 0;
      for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++) {
          uint32_t v = At(rgb, x, y);
          if (v == 0x808080) drawn++;
          if (v == 0x404040) speckles++;
        }
      // Guards against an empty picture, which would have no speckles either.
      EXPECT_GT(drawn, 1000);
      EXPECT_EQ(speckles, 0);
    }
    stbi_image_free(rgb);
    // The fog cases leave fog on; without this the next case would start with it.
    EnableFog(0);
    ReleaseD3D();
  }
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}
