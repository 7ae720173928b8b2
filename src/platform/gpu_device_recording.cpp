// The recording backend: keeps what was asked of it and draws nothing.
// Unit tests and benchmarks run the whole layer on it.
#include <cstring>

#include "platform/gpu_backend.h"

namespace {

class RecordingBackend : public GpuBackend {
 public:
  int Open(const GpuPresentParameters&) override { return 0; }
  const char* RendererName() override { return "Recording device"; }
  int WindowLost(const GpuPresentParameters&) override { return 0; }
  void MakeTexture(GpuTexture*) override {}
  void MakeSurface(GpuSurface*) override {}
  void FreeObject(GpuObject*) override {}
  void ReadSurface(GpuSurface* s, uint8_t* pixels, int pitch) override {
    for (uint32_t y = 0; y < s->desc.Height; y++)
      memset(pixels + (size_t)y * pitch, 0, GpuFormatPitch(s->desc.Format, s->desc.Width));
  }
  void WriteSurface(GpuSurface*, const uint8_t*, int) override {}
  void Clear(const GpuDeviceState&, uint32_t, uint32_t, float, uint32_t) override {}
  void Draw(const GpuDeviceState&, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  int Present() override { return 0; }
};

}  // namespace

GpuBackend* MakeRecordingBackend() { return new RecordingBackend; }
