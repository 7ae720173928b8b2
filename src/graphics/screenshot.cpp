/*
 * Captures back buffer 0 and writes it out as a 24-bit BMP. ReadBackBufferPixels copies the
 * surface to memory and Expand turns each pixel into opaque 0xAARRGGBB. SaveScreenshot builds the
 * complete BMP in memory before ReplaceFileContents is called, so a failed capture or encoding
 * never reaches the path.
 */
#include "graphics/screenshot.h"

#include <stb_image_write.h>

#include "frame/replace_file.h"
#include "graphics/d3d_device.h"

static uint32_t Expand(uint32_t format, const uint8_t* p) {
  uint32_t v;
  switch (format) {
    case FMT_R5G6B5: {
      v = p[0] | (p[1] << 8);
      uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      // The top bits are repeated in the low ones so that full intensity reaches 255: a 5-bit 31
      // gives 248 | 7, a 6-bit 63 gives 252 | 3.
      return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    case FMT_X1R5G5B5: case FMT_A1R5G5B5: {
      v = p[0] | (p[1] << 8);
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
    default: return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | 0xFF000000u;
  }
}

int ReadBackBufferPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
  GpuSurface* back = nullptr;
  if (!D3DDevice || D3DDevice->GetBackBuffer(0, 0, &back) != GPU_OK) return 0;
  GpuSurfaceDesc d;
  back->GetDesc(&d);
  int pitch = GpuFormatPitch(d.Format, d.Width), bytes = GpuFormatBytes(d.Format);
  std::vector<uint8_t> raw((size_t)pitch * d.Height);
  D3DDevice->ReadSurface(back, raw.data(), pitch);
  back->Release();
  pixels->resize((size_t)d.Width * d.Height);
  // Source rows lie pitch bytes apart while the result is packed, so row padding is dropped.
  for (uint32_t y = 0; y < d.Height; y++)
    for (uint32_t x = 0; x < d.Width; x++) (*pixels)[y * d.Width + x] = Expand(d.Format, &raw[y * pitch + x * bytes]);
  *width = (int)d.Width;
  *height = (int)d.Height;
  return 1;
}

int SaveScreenshot(const char* path) {
  std::vector<uint32_t> pixels;
  int w, h;
  if (!ReadBackBufferPixels(&pixels, &w, &h)) return GPUERR_INVALIDCALL;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (size_t i = 0; i < pixels.size(); i++) {
    // stb takes R, G, B byte order: 0xFF102030 is stored as 10 20 30.
    rgb[i * 3] = (uint8_t)(pixels[i] >> 16);
    rgb[i * 3 + 1] = (uint8_t)(pixels[i] >> 8);
    rgb[i * 3 + 2] = (uint8_t)pixels[i];
  }
  std::vector<uint8_t> bmp;
  // stb delivers the file in successive chunks, which must be joined in order.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = (std::vector<uint8_t>*)context;
    bytes->insert(bytes->end(), (uint8_t*)data, (uint8_t*)data + size);
  };
  if (!stbi_write_bmp_to_func(append, &bmp, w, h, 3, rgb.data())) return GPUERR_INVALIDCALL;
  return ReplaceFileContents(path, bmp.data(), bmp.size()) ? 0 : GPUERR_INVALIDCALL;
}
