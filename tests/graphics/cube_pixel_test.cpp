// Cube textures drawn through the real OpenGL path (headless EGL): a
// direction into each quarter of each face samples that texel, with the
// faces and their orientation as the cube files define them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/dds_files.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "graphics/vertex_shaders.h"
#include "platform/shader_assembler.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"

namespace {

const int Width = 256, Height = 64, Cell = 8;

// Texel (x, y) of a 2 x 2 face: red tells the face, green and blue the texel.
uint32_t Texel(int face, int x, int y) { return (uint32_t)(30 + 40 * face) << 16 | (x ? 200u : 60u) << 8 | (y ? 220u : 90u); }

// The face and texel a direction falls on, by the cube map table: the major
// axis picks the face, sc and tc over |ma| give the texel, row 0 at tc = -1.
void Expected(const float d[3], int* face, int* x, int* y) {
  float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
  float sc, tc, ma;
  if (ax >= ay && ax >= az) {
    *face = d[0] > 0 ? 0 : 1;
    sc = d[0] > 0 ? -d[2] : d[2], tc = -d[1], ma = ax;
  } else if (ay >= az) {
    *face = d[1] > 0 ? 2 : 3;
    sc = d[0], tc = d[1] > 0 ? d[2] : -d[2], ma = ay;
  } else {
    *face = d[2] > 0 ? 4 : 5;
    sc = d[2] > 0 ? d[0] : -d[0], tc = -d[1], ma = az;
  }
  *x = (sc / ma + 1) / 2 >= 0.5f;
  *y = (tc / ma + 1) / 2 >= 0.5f;
}

struct CubeVertex {
  float x, y, z, rhw;
  float direction[3];
};
const uint32_t CubeVertexFormat = FVF_XYZRHW | 1 << FVF_TEXCOUNT_SHIFT | FvfTexCoordSize3(0);
// The same directions through a vertex shader: positions in clip space, the
// direction computed into oT0 (the reflection shaders' way to a cube).
const uint32_t ShaderVertexFormat = FVF_XYZ | FVF_DIFFUSE | 1 << FVF_TEXCOUNT_SHIFT | FvfTexCoordSize3(0);
struct ShaderVertex {
  float x, y, z;
  uint32_t diffuse;
  float direction[3];
};

}  // namespace

TEST(OpenGlCubePixels, EachDirectionSamplesItsFaceAndTexel) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  // A cube file of 2 x 2 faces, stored blue, green, red, alpha.
  std::vector<std::vector<uint8_t>> faces;
  for (int face = 0; face < 6; face++) {
    std::vector<uint8_t> level;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 2; x++) {
        uint32_t c = Texel(face, x, y);
        level.insert(level.end(), {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), 255});
      }
    faces.push_back(level);
  }
  std::vector<uint8_t> file = BuildCubeDdsFile(FMT_A8R8G8B8, 2, 1, faces);
  folder.Write("data/pic/probe.dds", std::string(file.begin(), file.end()));

  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  DisplayWidth = Width;
  DisplayHeight = Height;
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  Texture* cube = nullptr;
  ASSERT_EQ(LoadTextureByName("probe.dds", 0, &cube), 0);
  ASSERT_TRUE(cube->texture && cube->texture->IsCube());

  // Directions into each quarter of each face, one small square each.
  std::vector<std::vector<float>> directions;
  for (int axis = 0; axis < 3; axis++)
    for (float sign : {1.0f, -1.0f})
      for (float a : {0.5f, -0.5f})
        for (float b : {0.5f, -0.5f}) {
          std::vector<float> d(3);
          d[axis] = sign;
          d[(axis + 1) % 3] = a;
          d[(axis + 2) % 3] = b;
          directions.push_back(d);
        }
  // Row 0 by fixed-function processing, row 1 by the shader.
  std::vector<CubeVertex> vertices;
  std::vector<ShaderVertex> shaderVertices;
  for (size_t i = 0; i < directions.size(); i++) {
    float x0 = (float)(i % 24) * Cell + 1, y0 = 1, x1 = x0 + Cell - 2, y1 = y0 + Cell - 2;
    const float* d = directions[i].data();
    CubeVertex a{x0, y0, 0.5f, 1, {d[0], d[1], d[2]}}, b{x1, y0, 0.5f, 1, {d[0], d[1], d[2]}},
        c{x0, y1, 0.5f, 1, {d[0], d[1], d[2]}}, e{x1, y1, 0.5f, 1, {d[0], d[1], d[2]}};
    vertices.insert(vertices.end(), {a, b, c, b, e, c});
    // The shader is given half of each direction and doubles it into oT0.
    auto clip = [](float px, float py) { return std::pair<float, float>{px / Width * 2 - 1, 1 - py / Height * 2}; };
    auto [cx0, cy0] = clip(x0, y0 + Cell);
    auto [cx1, cy1] = clip(x1, y1 + Cell);
    ShaderVertex sa{cx0, cy0, 0.5f, 0, {d[0] / 2, d[1] / 2, d[2] / 2}}, sb{cx1, cy0, 0.5f, 0, {d[0] / 2, d[1] / 2, d[2] / 2}},
        sc{cx0, cy1, 0.5f, 0, {d[0] / 2, d[1] / 2, d[2] / 2}}, se{cx1, cy1, 0.5f, 0, {d[0] / 2, d[1] / 2, d[2] / 2}};
    shaderVertices.insert(shaderVertices.end(), {sa, sb, sc, sb, se, sc});
  }
  std::vector<uint32_t> code;
  std::string error;
  ASSERT_EQ(AssembleShaderText("vs.1.1\nmov oPos, v0\nadd oT0.xyz, v8, v8\nmov oD0, v5\n", &code, &error), 0)
      << error;

  BeginFrame();
  ClearScreen(0xFF000000, 1, 1);
  GpuDevice* dev = D3DDevice;
  GpuVertexBuffer* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer((uint32_t)(vertices.size() * sizeof(CubeVertex)), USAGE_WRITEONLY, CubeVertexFormat,
                                    POOL_MANAGED, &vb),
            GPU_OK);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), GPU_OK);
  memcpy(p, vertices.data(), vertices.size() * sizeof(CubeVertex));
  vb->Unlock();
  for (uint32_t rs : {RS_ZENABLE, RS_LIGHTING, RS_ALPHABLENDENABLE, RS_ALPHATESTENABLE, RS_FOGENABLE,
                      RS_SPECULARENABLE})
    dev->SetRenderState(rs, 0);
  dev->SetRenderState(RS_CULLMODE, CULL_NONE);
  dev->SetTexture(0, cube->texture);
  dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
  dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
  dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
  dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
  dev->SetTextureStageState(0, TSS_TEXCOORDINDEX, 0);
  dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_POINT);
  dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_POINT);
  dev->SetTextureStageState(0, TSS_MIPFILTER, TEXF_NONE);
  dev->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
  dev->SetStreamSource(0, vb, sizeof(CubeVertex));
  dev->SetVertexShader(CubeVertexFormat);
  ASSERT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, (uint32_t)vertices.size() / 3), GPU_OK);
  dev->SetStreamSource(0, nullptr, 0);
  vb->Release();

  uint32_t shader = 0;
  ASSERT_EQ(dev->CreateVertexShader(BuildVertexDeclaration(ShaderVertexFormat), code.data(), &shader, 0), GPU_OK);
  ASSERT_EQ(dev->CreateVertexBuffer((uint32_t)(shaderVertices.size() * sizeof(ShaderVertex)), USAGE_WRITEONLY,
                                    ShaderVertexFormat, POOL_MANAGED, &vb),
            GPU_OK);
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), GPU_OK);
  memcpy(p, shaderVertices.data(), shaderVertices.size() * sizeof(ShaderVertex));
  vb->Unlock();
  dev->SetStreamSource(0, vb, sizeof(ShaderVertex));
  dev->SetVertexShader(shader);
  ASSERT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, (uint32_t)shaderVertices.size() / 3), GPU_OK);
  dev->SetTexture(0, nullptr);
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetVertexShader(CubeVertexFormat);
  dev->DeleteVertexShader(shader);
  vb->Release();
  EndFrame();

  GpuSurface* back = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, &back), GPU_OK);
  std::vector<uint8_t> bgra((size_t)Width * Height * 4);
  dev->ReadSurface(back, bgra.data(), Width * 4);
  back->Release();
  for (size_t i = 0; i < directions.size(); i++) {
    int face, x, y;
    Expected(directions[i].data(), &face, &x, &y);
    for (int row = 0; row < 2; row++) {
      int px = (int)(i % 24) * Cell + Cell / 2, py = row * Cell + Cell / 2;
      const uint8_t* q = &bgra[((size_t)py * Width + px) * 4];
      uint32_t got = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
      EXPECT_EQ(got, Texel(face, x, y)) << (row ? "shader" : "fixed function") << " direction " << directions[i][0]
                                        << "," << directions[i][1] << "," << directions[i][2] << " face " << face
                                        << " texel " << x << "," << y;
    }
  }
  ReleaseD3D();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}
