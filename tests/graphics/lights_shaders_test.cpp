// Vertex shader table, fog constants, lights, the light-map atlas and shadow
// textures on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device_fixture.h"
#include "graphics/fog.h"
#include "graphics/lights.h"
#include "graphics/meshes.h"
#include "graphics/shadow_textures.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shader_text.h"
#include "graphics/vertex_shaders.h"
#include "platform/message_box.h"
#include "platform/shader_assembler.h"
#include "platform/shader_tokens.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"

namespace {

using LightTest = RecordingDeviceTest;

// Drives the shader table, fog, lights, light-map atlas and shadow casters, and judges them by
// what reaches the recording device: constant registers, render states, shader handles and texture
// pixels. The helper points into the device's live state, so a value has to be read after the call
// that sets it and before the next one that overwrites it. Render states pass through a cache and
// are flushed before they are read.
const float* Constant(int reg) { return D3DDevice->state.constants[reg]; }

TEST_F(LightTest, ShadersAreBuiltOncePerResetAndFallBackWhenTheyCannotBe) {
  std::string text = VertexShaderText(0, 0, 1);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("vs.1.1\nm4x4 r0,v0,c0\nmov oPos,r0\nmad oFog,r0.z,c90.x,c90.y\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 11), "mov oT0,v8\n");
  // Every kind and variant assembles, with and without the haze.
  std::vector<uint32_t> code;
  std::string error;
  for (int haze = 0; haze < 2; haze++)
    for (int kind = 0; kind < VertexShaderKindCount; kind++)
      for (int variant = 0; variant < 4; variant++)
        EXPECT_EQ(AssembleShaderText(VertexShaderText(kind, variant, haze).c_str(), &code, &error), 0)
            << kind << " " << variant << " " << error;
  int before = VertexShadersAssembled;
  SelectVertexShader(3, 0, 1);
  SelectVertexShader(3, 0, 1);
  // The second selection finds the handle already in the table, so two calls cost one assembly.
  EXPECT_EQ(VertexShadersAssembled, before + 1);
  // The table is flat with four variants per kind. Arguments 0 and 1 select variant 2, so kind 3
  // lands in slot 3 * 4 + 2 = 14.
  uint32_t handle = VertexShaderTable[3 * 4 + 2];
  EXPECT_EQ(D3DDevice->state.vertexShader, handle);
  // Handles are never 0 nor a vertex format code.
  EXPECT_NE(handle, 0u);
  for (int kind = 0; kind < 14; kind++) EXPECT_NE(handle, GetVertexFormat(kind));
  // A mode change resets the device and its shaders go with it. The slot must return to 0, or the
  // next selection would use a dead handle instead of assembling again.
  ChangeScreenMode(640, 480, -1, 1);
  EXPECT_EQ(VertexShaderTable[3 * 4 + 2], 0u);
  SelectVertexShader(3, 0, 1);
  EXPECT_EQ(VertexShadersAssembled, before + 2);
  // Text that cannot be assembled: the box, then the vertex format of the kind.
  VertexShaderTextHook = [](const std::string& t) { return t + "frobnicate r0, r1\n"; };
  // Kind 8 has an empty slot here, so its text is really requested and passes through the hook,
  // which appends an unknown instruction.
  SelectVertexShader(8, 0, 0);
  VertexShaderTextHook = nullptr;
  EXPECT_STREQ(LastMessageBoxCaption(), "Could not compile vertex shader");
  EXPECT_STREQ(LastMessageBoxText(), "D3DXERR_INVALIDDATA");
  // The fallback format is kept in the table like a handle, so the slot counts as filled and can
  // be selected in the same way.
  EXPECT_EQ(VertexShaderTable[8 * 4], GetVertexFormat(1));
  EXPECT_EQ(D3DDevice->state.vertexShader, GetVertexFormat(1));
  // The device refuses code it cannot run.
  uint32_t bad[] = {0xFFFE0101, SHOP_MOV | 2u << 24, 0x80000000u | SHREG_CONST << 24 | 0xF0000, 0x0000FFFF};
  // A constant register cannot be the target of a mov, so the assembly fails and the last
  // argument, 4, picks the format returned.
  EXPECT_EQ(AssembleVertexShader("vs.1.1\nmov c0, r0\n", BuildVertexDeclaration(0x152), 4), GetVertexFormat(4));
  EXPECT_STREQ(LastMessageBoxCaption(), "Could not compile vertex shader");
  uint32_t h;
  // These tokens skip the text assembler, so the refusal comes from the device's own check.
  EXPECT_EQ(D3DDevice->CreateVertexShader(BuildVertexDeclaration(0x152), bad, &h, 0), GPUERR_INVALIDCALL);
  const uint32_t* d = BuildVertexDeclaration(0x1C4);
  EXPECT_EQ(d[1], 0x40030000u);
  EXPECT_EQ(d[2], 0x40040005u);
  EXPECT_EQ(d[3], 0x40040006u);
  EXPECT_EQ(d[4], 0x40010008u);
  EXPECT_EQ(d[5], 0xFFFFFFFFu);
}

TEST_F(LightTest, FogRangeAndModes) {
  SetFogRange(0x00336699, 2, 4096);
  // The shader computes fog as z * x + y. At z = 2 that gives (4096 - 2) / 4094 = 1, no fog, and
  // at z = 4096 it gives 0, full fog.
  EXPECT_FLOAT_EQ(Constant(90)[0], -1.0f / 4094);
  EXPECT_FLOAT_EQ(Constant(90)[1], 4096.0f / 4094);
  EnableFog(0);
  SetFogColourMode(1);
  FlushStateCache();
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGENABLE], 0u);
  EnableFog(1);
  FlushStateCache();
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGENABLE], 1u);
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGCOLOR], 0x336699u);
  SetFogColourMode(2);
  FlushStateCache();
  // Mode 2 halves each channel and rounds down: 0x33 becomes 0x19, 0x66 becomes 0x33 and 0x99
  // becomes 0x4C.
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGCOLOR], 0x19334Cu);
  EnableFog(0);
}

TEST_F(LightTest, LightConstants) {
  Light light;
  light.direction[0] = light.direction[1] = light.direction[2] = 0;
  light.Apply();
  // A direction of zero length cannot be normalised; the constants must come out as 0, and a NaN
  // would fail the comparison.
  EXPECT_EQ(Constant(10)[0], 0.0f);
  EXPECT_EQ(Constant(10)[2], 0.0f);
  EXPECT_EQ(CurrentLight, &light);
  // Ambient facing up is the sky colour, facing down sky x ground factor.
  light.groundFactor[0] = 0.5f;
  light.Apply();
  // Register 8 holds the middle of the two colours and register 9 half their difference. With a
  // factor of 0.5 they are 0.75 and 0.25 of the sky colour.
  EXPECT_FLOAT_EQ(Constant(8)[0] + Constant(9)[0], light.skyColour[0]);
  EXPECT_FLOAT_EQ(Constant(8)[0] - Constant(9)[0], light.skyColour[0] * 0.5f);
  EXPECT_EQ(ClampTo5Bits(-3), 0);
  EXPECT_EQ(ClampTo5Bits(40), 31);
}

TEST_F(LightTest, LightMapAtlasAndProjectedLight) {
  const int width = 64, rows = 1000;
  std::vector<uint8_t> image(width * rows * 4);
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < width; x++) {
      uint8_t* p = &image[(y * width + x) * 4];
      p[0] = 200, p[1] = (uint8_t)(y & 255), p[2] = 100;
    }
  LightMapAtlas atlas;
  atlas.Build(1, width, rows, image.data(), 256, 8);
  EXPECT_EQ(atlas.stripsPerTile, 4);
  EXPECT_EQ(atlas.advance, 248);
  // Strips start 248 rows apart because neighbours share 8 rows. Here 1247 / 248 gives 5 strips,
  // and at four to a tile they need two tiles.
  EXPECT_EQ(atlas.stripCount, (256 + rows - 8 - 1) / 248);
  EXPECT_EQ(atlas.count, 2);
  Texture* tile = FindTexture("!!LMAP01");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->texture->format, (uint32_t)FMT_A1R5G5B5);
  // Strip 4 (tile 1, column 0) starts at row 4 x 248; red 200 saturates at half range.
  uint16_t texel;
  memcpy(&texel, &tile->texture->pixels[0][0], 2);
  EXPECT_EQ(texel >> 10 & 31, 31);
  // Row 992 stores 992 & 255 = 224 in green, and 224 / 4 = 56 is cut to 31.
  EXPECT_EQ(texel >> 5 & 31, ((4 * 248) & 255) / 4 > 31 ? 31 : ((4 * 248) & 255) / 4);
  atlas.Build(0, width, rows, image.data(), 256, 8);
  memcpy(&texel, &FindTexture("!!LMAP00")->texture->pixels[0][0], 2);
  // With a first argument of 0 the full range is kept, so red is 200 / 8 = 25 instead of the
  // saturated 31.
  EXPECT_EQ(texel >> 10 & 31, 25);
  ProjectedLight light;
  light.atlas = &atlas;
  light.position = 0;
  light.Apply();
  // Position 0 with overlap 8 reads row rows - 4: strip (996 / 248) = 4.
  EXPECT_EQ(light.tile, 1);
  EXPECT_EQ(light.column, 0);
  EXPECT_EQ(light.ProjectedFrameTexture(), FindTexture("!!LMAP01"));
  // This position times 1000 rows is 1244; less half the overlap it is row 1240, and 1240 / 248 =
  // 5 means tile 1, column 1.
  light.position = (5 * 248 + 4.0f) / rows;
  light.Apply();
  EXPECT_EQ(light.tile, 1);
  EXPECT_EQ(light.column, 1);
  // Column 1 spans 0.25 to 0.5 of the tile. Each edge is drawn in by half a texel so that
  // filtering does not pick up the neighbouring strip.
  EXPECT_FLOAT_EQ(Constant(16)[0], 0.25f + 0.5f / 256);
  EXPECT_FLOAT_EQ(Constant(17)[0], 0.5f - 0.5f / 256);
  // An image wider than a tile makes no atlas, and the light projects nothing.
  atlas.Build(1, 512, rows, std::vector<uint8_t>(512 * rows * 4).data(), 256, 8);
  EXPECT_EQ(atlas.count, 0);
  light.Apply();
  EXPECT_EQ(Constant(16)[2], 1.0f);
  EXPECT_EQ(light.ProjectedFrameTexture(), nullptr);
}

TEST_F(LightTest, ShadowTexturesPerCaster) {
  Material* m = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
  Mesh* car = GetMesh("Car");
  car->SetPartCount(1);
  car->SetPartMaterial(0, m, 14);
  car->BeginElement();
  const float n[3] = {0, 0, 1};
  for (int k = 0; k < 3; k++) {
    // The bits of k give the corners (0,0), (1,0) and (0,1), all at height 0.5.
    const float p[3] = {(float)(k & 1), (float)(k >> 1), 0.5f};
    car->AddVertex(&car->parts[0], p, n, 0, 0, 0xFFFFFFFF);
  }
  MeshPart::AddTriangle(&car->parts[0], 0, 1, 2);
  car->EndElement();
  car->Build();
  Texture* given = nullptr;
  CreateTexture("given", 8, 8, FMT_R5G6B5, &given, 0, 1, 0);
  for (int i = 0; i < 6; i++) {
    ShadowCaster& c = ShadowCasterTable[i];
    c.meshes = {car};
    c.elements = {0};
    c.lightPosition[0] = 100, c.lightPosition[1] = 50, c.lightPosition[2] = 200;
    c.baseHeight = 0;
    // Only the last caster brings its own texture, so it should be counted as active but not
    // rendered.
    c.fixedTexture = i == 5;
    c.givenTexture = given;
    SetIdentityMatrix(&c.frame);
    c.angle = 0.5f;
  }
  const struct {
    int count, halfCopy;
    const char* atlas;
    int side;
  } cases[] = {{2, 0, "2~!SHTX64", 512}, {1, 1, "1~!SHTX64", 128}, {6, 0, "4~!SHTX64", 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atlas);
    RenderShadowTextures(c.count, c.halfCopy, 64);
    Texture* atlas = FindTexture(c.atlas);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, c.side);
    EXPECT_EQ(atlas->texture->format, (uint32_t)FMT_A8R8G8B8);
    EXPECT_EQ(ActiveCasterCount, c.count);
    for (int i = 0; i < c.count; i++) ASSERT_NE(GetShadowCasterTexture(i), nullptr);
    EXPECT_EQ(GetShadowCasterTexture(0)->width, 64);
    EXPECT_EQ(GetShadowCasterTexture(-1), nullptr);
    EXPECT_EQ(GetShadowCasterTexture(c.count), nullptr);
  }
  // These checks see the last case, with six casters: five are rendered and the sixth hands back
  // the given texture.
  EXPECT_EQ(RenderedCasterCount, 5);
  EXPECT_EQ(GetShadowCasterTexture(5), given);
  EXPECT_NE(FindTexture("0~!SHTX64"), nullptr);  // the half copy of the one-caster atlas
  // The silhouette's corners land inside the cell with the margin left.
  float corner[4] = {0, 0, 0.5f, 1}, out[4];
  const Matrix4& p = ShadowCasterTable[0].projection;
  // The corner is a row vector with w = 1, so the matrix's last row is added as it stands.
  // Dividing by out[3] then gives cell coordinates, where the edge lies at 1.
  for (int j = 0; j < 4; j++) out[j] = corner[0] * p.m[0][j] + corner[1] * p.m[1][j] + corner[2] * p.m[2][j] + p.m[3][j];
  EXPECT_LE(std::fabs(out[0] / out[3]), 0.8126f);
  EXPECT_LE(std::fabs(out[1] / out[3]), 0.8126f);
  // The caster table is global and outlives the test, so the pointers to this mesh are dropped.
  for (int i = 0; i < 6; i++) ShadowCasterTable[i].meshes.clear();
}

}  // namespace
