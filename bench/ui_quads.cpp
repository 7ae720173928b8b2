// A frame of 10,000 interface quads through the screen batch: on the
// recording backend (the layer's own CPU cost) and on headless llvmpipe,
// against a bare loop making the same OpenGL calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "platform/gl_functions.h"
#include "platform/gpu_backend.h"
#include "platform/gpu_device_glsl.h"
#include "test_support/temp_folder.h"

namespace {

// 10,000 quads in groups of 128 make 79 groups: 78 full ones (9,984 quads) and a last one of 16.
const int Quads = 10000, QuadsPerFlush = 128;

// The flush stands at the head of each group, so the first one comes before any quad is added and
// no flush call follows the last 16 quads here.
void LayerFrame(int width, int height) {
  BeginFrame();
  for (int q = 0; q < Quads; q++) {
    if (q % QuadsPerFlush == 0) {
      FlushScreenBatch();
      SetScreenMaterial(nullptr);
    }
    // The modulus keeps the 8-pixel quads inside the target: at width 256, x is at most 247 and
    // the right edge 255.
    float x = (float)(q * 7 % (width - 8)), y = (float)(q * 13 % (height - 8));
    // The product wraps at 32 bits and the shift clears the top byte, which the OR then fills with
    // full alpha: q = 1 gives 0xFF9E3779.
    uint32_t colour = 0xFF000000u | (uint32_t)q * 2654435761u >> 8;
    int a = AddScreenVertexPixels(x, y, 0, 0, colour), b = AddScreenVertexPixels(x + 8, y, 1, 0, colour),
        c = AddScreenVertexPixels(x, y + 8, 0, 1, colour), d = AddScreenVertexPixels(x + 8, y + 8, 1, 1, colour);
    // Both triangles share the edge b-c and wind the same way.
    AddBatchTriangle(a, b, c);
    AddBatchTriangle(b, d, c);
  }
  EndFrame();
  PresentFrame();
}

// The backend and the size travel through globals, set before the calls; both calls return 0 on
// success.
bool MakeDevice(GpuBackendKind kind, int width, int height) {
  GpuBackendChoice = kind;
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return false;
  DisplayWidth = width;
  DisplayHeight = height;
  return CreateD3DDevice(nullptr, 0, -1) == 0;
}

void BM_UiQuadsRecording(benchmark::State& state) {
  TempProgramFolder folder;
  if (!MakeDevice(GPU_BACKEND_RECORDING, 1024, 768)) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) LayerFrame(1024, 768);
  ReleaseD3D();
}
BENCHMARK(BM_UiQuadsRecording)->Unit(benchmark::kMicrosecond);

void BM_UiQuadsLlvmpipeLayer(benchmark::State& state) {
  TempProgramFolder folder;
  // The probe runs first, so without headless OpenGL no device is tried and the benchmark is
  // skipped.
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS) || !MakeDevice(GPU_BACKEND_HEADLESS, 256, 256)) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  for (auto _ : state) {
    LayerFrame(256, 256);
    // Waits until the drawing is complete; without it an iteration could end with rendering still
    // outstanding.
    Gl.Finish();
  }
  ReleaseD3D();
}
BENCHMARK(BM_UiQuadsLlvmpipeLayer)->Unit(benchmark::kMillisecond);

// The same uploads and draws written straight to OpenGL, with the program
// the layer would generate for this state: each flush sends the written
// vertices and indices into storage made once, then draws, into the
// layer's framebuffer (depth attached) with the layer's fixed state.
void BM_UiQuadsLlvmpipeBare(benchmark::State& state) {
  TempProgramFolder folder;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS) || !MakeDevice(GPU_BACKEND_HEADLESS, 256, 256)) {
    state.SkipWithError("no headless OpenGL");
    return;
  }
  // Draw one frame through the layer so its program, framebuffer and state exist.
  LayerFrame(256, 256);
  // The key copies the state left by the frame just drawn, so that frame must come first.
  GlslKey key = MakeGlslKey(D3DDevice->state);
  key.fvfLow = 0x44;
  key.fvfHigh = 0x01;
  GLuint program = Gl.CreateProgram();
  for (GLenum kind : {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}) {
    GLuint s = Gl.CreateShader(kind);
    std::string text = kind == GL_VERTEX_SHADER ? VertexShaderText(key) : FragmentShaderText(key);
    const char* src = text.c_str();
    Gl.ShaderSource(s, 1, &src, nullptr);
    Gl.CompileShader(s);
    Gl.AttachShader(program, s);
  }
  // Takes effect only at the next link, so it must precede LinkProgram.
  Gl.BindFragDataLocation(program, 0, "oColour");
  Gl.LinkProgram(program);
  Gl.UseProgram(program);
  // Uniform4f writes to the program in use, hence after UseProgram; the values stay with the
  // program for all draws.
  Gl.Uniform4f(Gl.GetUniformLocation(program, "uViewport"), 0, 0, 256, 256);
  Gl.Uniform4f(Gl.GetUniformLocation(program, "uTextureFactor"), 1, 1, 1, 1);
  GLuint vbo, ibo;
  Gl.GenBuffers(1, &vbo);
  Gl.GenBuffers(1, &ibo);
  Gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  // Room for 16,384 vertices of 28 bytes and as many 16-bit indices; a full group needs only 512
  // and 768.
  Gl.BufferData(GL_ARRAY_BUFFER, 16384 * 28, nullptr, GL_STREAM_DRAW);
  Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, 16384 * 2, nullptr, GL_STREAM_DRAW);
  Gl.EnableVertexAttribArray(0);
  // A vertex is four position floats at byte 0, the packed colour at 16 and two texture floats at
  // 20.
  Gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 28, (const void*)0);
  Gl.EnableVertexAttribArray(1);
  // GL_BGRA matches the byte order of a 0xAARRGGBB integer in little-endian memory.
  Gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 28, (const void*)16);
  Gl.EnableVertexAttribArray(3);
  Gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 28, (const void*)20);
  std::vector<float> vertices(QuadsPerFlush * 4 * 7);
  std::vector<uint16_t> indices(QuadsPerFlush * 6);
  for (auto _ : state) {
    for (int q0 = 0; q0 < Quads; q0 += QuadsPerFlush) {
      int n = Quads - q0 < QuadsPerFlush ? Quads - q0 : QuadsPerFlush;
      for (int i = 0; i < n; i++) {
        int q = q0 + i;
        float x = (float)(q * 7 % 248), y = (float)(q * 13 % 248);
        uint32_t colour = 0xFF000000u | (uint32_t)q * 2654435761u >> 8;
        // Here 28 counts floats, four vertices of seven, not the 28-byte stride.
        float* v = &vertices[i * 28];
        const float corners[4][4] = {{x, y, 0, 0}, {x + 8, y, 1, 0}, {x, y + 8, 0, 1}, {x + 8, y + 8, 1, 1}};
        for (int k = 0; k < 4; k++) {
          v[k * 7] = corners[k][0];
          v[k * 7 + 1] = corners[k][1];
          v[k * 7 + 2] = 0;
          v[k * 7 + 3] = 1;
          // Copies the colour's bits unchanged; an assignment would convert the number to a float.
          memcpy(&v[k * 7 + 4], &colour, 4);
          v[k * 7 + 5] = corners[k][2];
          v[k * 7 + 6] = corners[k][3];
        }
        // Indices restart with each group because its vertices overwrite the buffer from offset 0;
        // the highest is 127 * 4 + 3 = 511.
        uint16_t base = (uint16_t)(i * 4);
        uint16_t* ix = &indices[i * 6];
        ix[0] = base, ix[1] = base + 1, ix[2] = base + 2, ix[3] = base + 1, ix[4] = base + 3, ix[5] = base + 2;
      }
      Gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
      Gl.BufferSubData(GL_ARRAY_BUFFER, 0, n * 4 * 28, vertices.data());
      Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
      // Six 2-byte indices make 12 bytes a quad, so the last group sends 192.
      Gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, n * 12, indices.data());
      Gl.DrawElementsBaseVertex(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr, 0);
    }
    Gl.Finish();
  }
  // The OpenGL objects go while the device still exists.
  Gl.DeleteBuffers(1, &vbo);
  Gl.DeleteBuffers(1, &ibo);
  Gl.DeleteProgram(program);
  ReleaseD3D();
}
BENCHMARK(BM_UiQuadsLlvmpipeBare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
