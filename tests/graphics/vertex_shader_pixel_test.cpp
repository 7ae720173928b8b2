// Every generated vertex shader (each kind and variant, with and without the
// haze fog) drawn through the OpenGL path, against a small interpreter of the
// same shader text: vertices drawn as points must land where the text puts
// them with the colours, texture coordinates and fog it computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/render_states.h"
#include "graphics/screenshot.h"
#include "graphics/textures.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shader_text.h"
#include "graphics/vertex_shaders.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"

namespace {

// ---- the interpreter ----

struct Machine {
  // Inputs, temporaries and constants, four lanes each. The constant block must keep the size of
  // the test's own array, which is copied over it whole.
  float v[16][4], r[12][4], c[96][4];
  // The fog output is a single float, unlike the other registers, so Interpret writes it by a
  // separate path.
  float oPos[4], oD[2][4], oT[8][4], oFog;
};

// A blank string gives an empty one; otherwise both ends are found and the substring is valid.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A letter other than x, y or z counts as w.
int Lane(char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3; }

// Returns a pointer into the machine, so the caller can read or write the register in place. The
// part after the dot goes to suffix: "oD1.xyz" gives the second colour output and "xyz". The
// number is not checked against the array sizes.
float* Reg(Machine& m, const std::string& name, std::string* suffix) {
  size_t dot = name.find('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  *suffix = dot == std::string::npos ? "" : name.substr(dot + 1);
  // The named outputs are matched first, because the fallback at the end takes one letter and a
  // number.
  if (base == "oPos") return m.oPos;
  if (base == "oFog") return &m.oFog;
  if (base.compare(0, 2, "oD") == 0) return m.oD[std::stoi(base.substr(2))];
  if (base.compare(0, 2, "oT") == 0) return m.oT[std::stoi(base.substr(2))];
  int i = std::stoi(base.substr(1));
  return base[0] == 'r' ? m.r[i] : base[0] == 'v' ? m.v[i] : m.c[i];
}

// Fetches a source operand with its sign and swizzle applied. The swizzled flag tells rsq and rcp
// whether a lane was named.
void Read(Machine& m, std::string text, float out[4], bool* swizzled) {
  text = Trim(text);
  bool negate = text[0] == '-';
  if (negate) text = Trim(text.substr(1));
  std::string suffix;
  float* p = Reg(m, text, &suffix);
  *swizzled = !suffix.empty();
  for (int i = 0; i < 4; i++) {
    // A short swizzle repeats its last letter: ".x" fills four lanes with x, and ".xy" reads x, y,
    // y, y.
    int lane = suffix.empty() ? i : Lane(suffix[i < (int)suffix.size() ? i : suffix.size() - 1]);
    out[i] = negate ? -p[lane] : p[lane];
  }
}

// Runs the shader text from top to bottom, one instruction a line, with the results left in the
// machine. Sources are copied before the destination is written, so an instruction may use the
// same register for both.
void Interpret(Machine& m, const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Cuts off a comment; without a semicolon find gives npos and substr keeps the whole line.
    line = Trim(line.substr(0, line.find(';')));
    if (line.empty() || line == "vs.1.1") continue;
    std::string op = line.substr(0, line.find(' '));
    std::vector<std::string> args;
    std::stringstream rest(line.substr(op.size()));
    std::string a;
    while (std::getline(rest, a, ',')) args.push_back(Trim(a));
    // Operands an instruction lacks stay zero, so the lane loop can load three values whatever the
    // instruction.
    float s[3][4] = {};
    bool sw[3] = {};
    // args[0] is the destination, so source i lands in s[i - 1]. The matrix operand of m4x4 is
    // skipped because it stands for four registers, not one.
    for (size_t i = 1; i < args.size() && i < 4; i++)
      if (!(op == "m4x4" && i == 2)) Read(m, args[i], s[i - 1], &sw[i - 1]);
    float t[4];
    auto dot = [](const float* x, const float* y, int n) {
      float d = 0;
      for (int i = 0; i < n; i++) d += x[i] * y[i];
      return d;
    };
    // Results gather in t before any lane is stored. The dot products, rsq and rcp give the same
    // value in each lane; rsq and rcp take the named lane, or w when there is no swizzle.
    for (int i = 0; i < 4; i++) {
      float x = s[0][i], y = s[1][i], z = s[2][i];
      if (op == "mov") t[i] = x;
      else if (op == "add") t[i] = x + y;
      else if (op == "sub") t[i] = x - y;
      else if (op == "mul") t[i] = x * y;
      else if (op == "mad") t[i] = x * y + z;
      else if (op == "dp3") t[i] = dot(s[0], s[1], 3);
      else if (op == "dp4") t[i] = dot(s[0], s[1], 4);
      else if (op == "min") t[i] = std::fmin(x, y);
      else if (op == "max") t[i] = std::fmax(x, y);
      else if (op == "rsq") t[i] = 1.0f / std::sqrt(std::fabs(sw[0] ? s[0][0] : s[0][3]));
      else if (op == "rcp") t[i] = 1.0f / (sw[0] ? s[0][0] : s[0][3]);
      else if (op == "m4x4") {
        // The operand names the first of four registers in a row: with c80, lane 2 is the dot
        // product with c82.
        std::string suffix;
        float* c = Reg(m, args[2], &suffix);
        t[i] = dot(s[0], c + 4 * i, 4);
      } else {
        ADD_FAILURE() << "unknown instruction " << op;
      }
    }
    std::string suffix;
    float* d = Reg(m, args[0], &suffix);
    // A four-lane store would run past this one float, so it takes the first lane and ignores the
    // mask.
    if (d == &m.oFog) {
      m.oFog = t[0];
      continue;
    }
    // On a destination the suffix is a mask, not a swizzle: "oT0.xy" leaves z and w as they were.
    for (int i = 0; i < 4; i++)
      if (suffix.empty() || suffix.find("xyzw"[i]) != std::string::npos) d[i] = t[i];
  }
}

// ---- the drawing ----

const int Cell = 64, Channels = 7;
// Positions: x and y turned a little, depth inside the view, w near 1.
const float PositionMatrix[4][4] = {{0.8f, 0.1f, 0.0f, 0.0f}, {-0.05f, 0.8f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.25f},
                                    {0.01f, -0.02f, 0.05f, 1.0f}};

bool Ambiguous(float pixel) { return std::fabs(pixel - std::floor(pixel) - 0.5f) < 0.1f; }

// Pixel coordinates of a point in a cell.
void ScreenOf(float x, float y, float z, float* sx, float* sy) {
  // Uses the same row-by-row dot products as m4x4, then divides by w. Clip y points up and rows
  // count down, hence the flip. The origin gives (0, 0, 0.25, 1), which is the cell's centre, (32,
  // 32).
  float in[4] = {x, y, z, 1}, c[4];
  for (int i = 0; i < 4; i++) c[i] = in[0] * PositionMatrix[i][0] + in[1] * PositionMatrix[i][1] + in[2] * PositionMatrix[i][2] + in[3] * PositionMatrix[i][3];
  *sx = (c[0] / c[3] + 1) * Cell / 2;
  *sy = (1 - c[1] / c[3]) * Cell / 2;
}

struct Vertex {
  // Pack copies 12 bytes from x, 12 from nx and 8 from u, so the members of each group must stay
  // together and in this order.
  float x, y, z, nx, ny, nz;
  uint32_t diffuse, specular;
  float u, v;
};

std::vector<Vertex> Vertices() {
  std::vector<Vertex> out;
  const float spots[8][2] = {{-0.7f, -0.6f}, {-0.3f, 0.5f}, {0.1f, -0.2f}, {0.5f, 0.6f},
                             {0.65f, -0.55f}, {-0.55f, 0.1f}, {0.3f, 0.15f}, {-0.1f, -0.7f}};
  for (int i = 0; i < 8; i++) {
    // The x and y parts step through different cycles, so normals vary from point to point; the
    // fixed z part keeps the length above zero.
    float nx = 0.3f * (i % 3) - 0.3f, ny = 0.25f * (i % 4) - 0.4f, nz = 0.8f;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Every packed lane below stays within its byte for the eight points, so none spills into its
    // neighbour. Alpha, for one, runs from 0x40 to 0xE8.
    uint32_t a = 0x40 + 0x18 * i;
    // Moved off pixel edges, so each point lands in one known pixel.
    float x = spots[i][0], y = spots[i][1], z = 0.1f + 0.1f * i, sx, sy;
    for (ScreenOf(x, y, z, &sx, &sy); Ambiguous(sx + 0.5f) || Ambiguous(sy + 0.5f); ScreenOf(x, y, z, &sx, &sy))
      x += 0.004f, y += 0.003f;
    out.push_back(Vertex{x, y, z, nx / len, ny / len, nz / len,
                         a << 24 | (0x30 + 0x14 * i) << 16 | (0xC0 - 0x10 * i) << 8 | (0x60 + 0x09 * i),
                         (uint32_t)((0x10 + 0x08 * i) << 24 | (0x08 * i) << 16 | (0x30 - 0x04 * i) << 8 | (0x05 * i)),
                         0.12f + 0.09f * i, 0.8f - 0.07f * i});
  }
  return out;
}

// Bytes of a vertex of this kind, in the order of its format.
std::vector<uint8_t> Pack(const std::vector<Vertex>& vs, int kind) {
  // Format 0x152, for example, has position, normal, diffuse and one coordinate pair: 12 + 12 + 4
  // + 8 = 36 bytes. The sum must match the stride of the kind, since the bytes are copied straight
  // into the locked buffer.
  uint32_t f = GetVertexFormat(kind);
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  for (const Vertex& v : vs) {
    put(&v.x, 12);
    if (f & FVF_NORMAL) put(&v.nx, 12);
    if (f & FVF_DIFFUSE) put(&v.diffuse, 4);
    if (f & FVF_SPECULAR) put(&v.specular, 4);
    if (f & FVF_TEXCOUNT_MASK) put(&v.u, 8);
  }
  return out;
}

// Turns a packed colour, alpha in the top byte, into register order: red, green, blue, alpha from
// 0 to 1. Alpha 0x40 becomes about 0.251.
void Colour(uint32_t c, float* out) {
  out[0] = ((c >> 16) & 255) / 255.0f, out[1] = ((c >> 8) & 255) / 255.0f, out[2] = (c & 255) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

void FillConstants(float c[96][4]) {
  // Fills the block with varied values from 0 up to 1, so that reading a wrong register tends to
  // change the result. Register 20, lane 1 gives 3.081, kept as 0.081.
  for (int i = 0; i < 96; i++)
    for (int j = 0; j < 4; j++) c[i][j] = std::fmod(0.137f * i + 0.291f * j + 0.05f, 1.0f);
  // Positions: x and y turned a little, depth inside the view, w near 1.
  memcpy(c[0], PositionMatrix, sizeof PositionMatrix);
  // A second copy, so a shader reading its position matrix from c80 puts the point where ScreenOf
  // does.
  memcpy(c[80], PositionMatrix, sizeof PositionMatrix);
  // The first number of each row is the register, the other four its lanes; they replace the
  // pattern above.
  const float fixed[][5] = {{7, 0, 0, 1, 1}, {10, -0.6f, 0.0f, 0.8f, 0}, {16, 0.1f, 0.1f, 0.0f, 1},
                            {17, 0.9f, 0.8f, 1.0f, 1}, {30, 0.3f, -0.2f, 2.5f, 1}, {35, 0.5f, 0.5f, 1, 1},
                            {90, -0.5f, 1.2f, 0.5f, 0}, {92, 1, 1, 1, 1}, {93, 0.5f, 0.5f, 0.5f, 1},
                            {95, 0, 0, 0, 0}};
  for (const auto& f : fixed) memcpy(c[(int)f[0]], &f[1], 16);
}

// One way of making a shader output visible: setup arranges the fixed stages so that the output
// becomes the pixel colour, and expect works out that colour from the interpreter's results.
struct Channel {
  const char* name;
  std::function<void()> setup;
  // Expected red, green, blue from the machine's outputs; -1 for a texture
  // coordinate (compared around the wrap).
  std::function<void(const Machine&, float out[3])> expect;
  // True when red and green hold a texture coordinate instead of a colour, which changes how the
  // pixel is compared.
  bool coordinates;
};

// Floor rather than truncation, so -0.25 becomes 0.75, as in a repeating texture.
float Fraction(float x) { return x - std::floor(x); }

// The number of entries must equal Channels, which sets the picture width and the loops over this
// table.
std::vector<Channel> ChannelTable() {
  // Passes a single argument through stage 0 unchanged. It also switches fog off, so the fog entry
  // has to switch it on afterwards.
  auto selectArg = [](uint32_t arg, uint32_t index) {
    SetStageStateCached(0, TSS_COLOROP, TOP_SELECTARG1);
    SetStageStateCached(0, TSS_COLORARG1, arg);
    SetStageStateCached(0, TSS_TEXCOORDINDEX, index);
    SetRenderStateCached(RS_FOGENABLE, 0);
  };
  // Colours and fog are held to 0 to 1 when drawn, while the interpreter leaves them unbounded.
  auto clamp = [](float x) { return x < 0 ? 0 : x > 1 ? 1 : x; };
  return {
      {"oD0", [=] { selectArg(TA_DIFFUSE, 0); }, [=](const Machine& m, float* o) { for (int i = 0; i < 3; i++) o[i] = clamp(m.oD[0][i]); }, false},
      {"oD0.w", [=] { selectArg(TA_DIFFUSE | TA_ALPHAREPLICATE, 0); }, [=](const Machine& m, float* o) { for (int i = 0; i < 3; i++) o[i] = clamp(m.oD[0][3]); }, false},
      {"oD1", [=] { selectArg(TA_SPECULAR, 0); }, [=](const Machine& m, float* o) { for (int i = 0; i < 3; i++) o[i] = clamp(m.oD[1][i]); }, false},
      {"oT0", [=] { selectArg(TA_TEXTURE, 0); }, [](const Machine& m, float* o) { o[0] = Fraction(m.oT[0][0]), o[1] = Fraction(m.oT[0][1]), o[2] = 0; }, true},
      {"oT1", [=] { selectArg(TA_TEXTURE, 1); }, [](const Machine& m, float* o) { o[0] = Fraction(m.oT[1][0]), o[1] = Fraction(m.oT[1][1]), o[2] = 0; }, true},
      {"fog", [=] {
         // A black surface under white fog shows one minus the fog factor: a factor of 0.25 gives
         // 0.75 in each lane.
         selectArg(TA_TFACTOR, 0);
         SetRenderStateCached(RS_TEXTUREFACTOR, 0xFF000000);
         SetRenderStateCached(RS_FOGENABLE, 1);
         SetRenderStateCached(RS_FOGCOLOR, 0xFFFFFF);
       }, [=](const Machine& m, float* o) { for (int i = 0; i < 3; i++) o[i] = 1.0f - clamp(m.oFog); }, false},
      {"oD0 and specular", [=] {
         // Specular is added after the stage, so both colours are clamped first and the sum again:
         // 0.7 + 0.6 shows as 1.
         selectArg(TA_DIFFUSE, 0);
         SetRenderStateCached(RS_SPECULARENABLE, 1);
       }, [=](const Machine& m, float* o) { for (int i = 0; i < 3; i++) o[i] = clamp(clamp(m.oD[0][i]) + clamp(m.oD[1][i])); }, false},
  };
}

}  // namespace

// Draws the same eight points once per channel, side by side in one picture, for each combination
// of haze, kind, variant and vertex layout. Each point is then run through Interpret, and its
// pixel in each cell is compared with that channel's expected colour.
TEST(OpenGlVertexShaders, EveryKindAndVariantMatchesItsText) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  DisplayWidth = Cell * Channels;
  DisplayHeight = Cell;
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  // A texture whose texel (x, y) reads red x and green y, sampled without filtering.
  Texture* gradient = nullptr;
  ASSERT_EQ(CreateTexture("gradient", 256, 256, FMT_A8R8G8B8, &gradient, 0, 1, 0), 0);
  GpuLockedRect locked;
  gradient->texture->LockRect(0, &locked, nullptr, 0);
  // Rows are stepped by the pitch in bytes, which may be larger than 256 texels need.
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = 0xFF000000u | x << 16 | y << 8;
  gradient->texture->UnlockRect(0);
  float constants[96][4];
  FillConstants(constants);
  std::vector<Vertex> vertices = Vertices();
  std::vector<Channel> channels = ChannelTable();
  int checked = 0;
  for (int haze = 0; haze < 2; haze++) {
    HazeEffect = haze;
    // Drops the shaders made under the previous haze setting, so that selecting one builds it for
    // the new setting.
    DeleteVertexShaders();
    for (int kind = 0; kind < VertexShaderKindCount; kind++)
      for (int variant = 0; variant < 4; variant++)
        for (int layout = 0; layout < 2; layout++) {
          // The full vertex kind, then the kind the shader is declared for.
          int vertexKind = layout == 0 ? 5 : VertexShaderVertexKind(kind, variant);
          SCOPED_TRACE(testing::Message() << "kind " << kind << " variant " << variant << " haze " << haze
                                          << " vertex kind " << vertexKind);
          std::string text = VertexShaderText(kind, variant, haze);
          std::vector<uint8_t> bytes = Pack(vertices, vertexKind);
          VertexBufferObject* vb = nullptr;
          ASSERT_EQ(CreateVertexBufferObject(vertexKind, 0, (int)vertices.size(), &vb), 0);
          uint8_t* p;
          vb->Lock(0, &p, 0, (int)vertices.size());
          memcpy(p, bytes.data(), bytes.size());
          vb->Unlock();
          BeginFrame();
          ClearScreen(0xFF010203, 0, 1);
          // The interpreter later gets a copy of this same array, so both sides compute from equal
          // constants.
          D3DDevice->SetVertexShaderConstant(0, constants, 96);
          // The points differ in depth, but only their place and colour matter here, so the depth
          // test is off.
          SetRenderStateCached(RS_ZENABLE, 0);
          SetRenderStateCached(RS_CULLMODE, CULL_NONE);
          BindTexture(0, gradient);
          for (int stage = 0; stage < 1; stage++) {
            // Point sampling returns one texel unblended, so its bytes tell which texel was read.
            SetStageStateCached(stage, TSS_MINFILTER, TEXF_POINT);
            SetStageStateCached(stage, TSS_MAGFILTER, TEXF_POINT);
            SetStageStateCached(stage, TSS_MIPFILTER, TEXF_NONE);
          }
          for (int ch = 0; ch < Channels; ch++) {
            // Reset for each channel because the last entry turns it on and selectArg leaves it
            // alone.
            SetRenderStateCached(RS_SPECULARENABLE, 0);
            channels[ch].setup();
            // Moves the same points into this channel's own 64-pixel cell.
            SetViewportRect(ch * Cell, 0, Cell, Cell);
            // The low bits of the variant are passed as two separate flags; together with the kind
            // they also give the table index below.
            SelectVertexShader(kind, variant & 1, variant & 2);
            ASSERT_EQ(VertexShaderTable[kind * 4 + variant] & 1, 1u) << text;
            SetVertexSource(vb);
            // The draw goes straight to the device, so states still waiting in the cache have to
            // be sent first.
            FlushStateCache();
            ASSERT_EQ(D3DDevice->DrawPrimitive(PT_POINTLIST, 0, (uint32_t)vertices.size()), GPU_OK);
          }
          EndFrame();
          std::vector<uint32_t> pixels;
          int w, h;
          ASSERT_TRUE(ReadBackBufferPixels(&pixels, &w, &h));
          uint32_t format = GetVertexFormat(vertexKind);
          for (const Vertex& v : vertices) {
            Machine m{};
            // Inputs 0, 3, 5, 6 and 8 are position, normal, diffuse, specular and texture
            // coordinates. One that the vertex format lacks reads as (0, 0, 0, 1), and the lines
            // below overwrite those that are present.
            for (auto* reg : {m.v[0], m.v[3], m.v[5], m.v[6], m.v[8]}) reg[0] = reg[1] = reg[2] = 0, reg[3] = 1;
            m.v[0][0] = v.x, m.v[0][1] = v.y, m.v[0][2] = v.z, m.v[0][3] = 1;
            if (format & FVF_NORMAL) m.v[3][0] = v.nx, m.v[3][1] = v.ny, m.v[3][2] = v.nz;
            if (format & FVF_DIFFUSE) Colour(v.diffuse, m.v[5]);
            if (format & FVF_SPECULAR) Colour(v.specular, m.v[6]);
            if (format & FVF_TEXCOUNT_MASK) m.v[8][0] = v.u, m.v[8][1] = v.v;
            for (int i = 0; i < 16; i++)
              if (i != 0 && i != 3 && i != 5 && i != 6 && i != 8) m.v[i][3] = 1;
            memcpy(m.c, constants, sizeof constants);
            // Start values for outputs the shader may leave unwritten: white diffuse, and a fog
            // factor of 1, meaning no fog. Specular stays zero from the initialiser.
            for (int i = 0; i < 4; i++) m.oD[0][i] = 1;
            for (auto& t : m.oT) t[3] = 1;
            m.oFog = 1;
            m.oPos[3] = 1;
            Interpret(m, text);
            float sx = (m.oPos[0] / m.oPos[3] + 1) * Cell / 2, sy = (1 - m.oPos[1] / m.oPos[3]) * Cell / 2;
            ASSERT_FALSE(Ambiguous(sx + 0.5f) || Ambiguous(sy + 0.5f)) << "choose other vertices";
            int px = (int)std::lround(sx), py = (int)std::lround(sy);
            ASSERT_TRUE(px >= 0 && px < Cell && py >= 0 && py < Cell);
            for (int ch = 0; ch < Channels; ch++) {
              // Same row for each channel, shifted right by whole cells; w is the width of the
              // picture read back.
              uint32_t got = pixels[(size_t)py * w + ch * Cell + px];
              float want[3];
              channels[ch].expect(m, want);
              for (int i = 0; i < 3; i++) {
                int value = (int)((got >> (16 - 8 * i)) & 255);
                if (channels[ch].coordinates) {
                  // The gradient texture holds nothing in blue.
                  if (i == 2) continue;
                  // Byte n stands for the middle of texel n, so 128 reads as about 0.502. The
                  // distance goes the short way round the wrap: 0.998 and 0.002 are 0.004 apart,
                  // not 0.996.
                  float read = (value + 0.5f) / 256.0f, d = std::fabs(read - want[i]);
                  EXPECT_LT(std::fmin(d, 1.0f - d), 2.5f / 256) << channels[ch].name << " lane " << i << " at "
                                                                << px << "," << py << ": " << read << " not " << want[i];
                } else {
                  EXPECT_NEAR(value, want[i] * 255.0f, 3.0f) << channels[ch].name << " lane " << i << " at " << px
                                                             << "," << py;
                }
              }
              checked++;
            }
          }
          vb->Free();
          delete vb;
        }
  }
  // Guards against loops that silently skip work: each kind must give 2 * 4 * 2 * 8 * 7 = 896
  // comparisons.
  EXPECT_EQ(checked, 2 * VertexShaderKindCount * 4 * 2 * 8 * Channels);
  HazeEffect = 0;
  ReleaseD3D();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}
