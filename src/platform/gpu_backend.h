// What a device backend does: turn the device's state into pixels. The
// device keeps all state; backends read GpuDevice::state.
#pragma once
#include <cstdint>

#include "platform/gpu_device.h"

class GpuBackend {
 public:
  virtual ~GpuBackend() {}
  // Opens (or, after a reset, re-opens) the drawing context for these parameters; 0 on success.
  virtual int Open(const GpuPresentParameters& params) = 0;
  virtual const char* RendererName() = 0;
  // 1 while the full-screen window is minimised or has lost the focus.
  virtual int WindowLost(const GpuPresentParameters& params) = 0;

  virtual void MakeTexture(GpuTexture* texture) = 0;
  virtual void MakeSurface(GpuSurface* surface) = 0;  // back buffer, render targets, depth surfaces
  virtual void FreeObject(GpuObject* object) = 0;
  virtual void ReadSurface(GpuSurface* surface, uint8_t* pixels, int pitch) = 0;
  virtual void WriteSurface(GpuSurface* surface, const uint8_t* pixels, int pitch) = 0;

  virtual void Clear(const GpuDeviceState& state, uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
  // Vertex numbers are absolute (base vertex already added); indices null for unindexed draws.
  virtual void Draw(const GpuDeviceState& state, uint32_t type, uint32_t firstVertex, uint32_t vertexCount,
                    uint32_t startIndex, uint32_t indexCount) = 0;
  virtual int Present() = 0;

  // A mark after the commands given so far; 0 when the backend has none
  // (waiting for 0 returns at once).
  virtual uint64_t InsertFence() { return 0; }
  // Waits until the commands before the fence have been carried out (or a
  // second has passed); 1 when they have.
  virtual int WaitFence(uint64_t fence) { return 1; }
  virtual void DeleteFence(uint64_t fence) {}
  // A vertex shader made or deleted; 0 when the backend can run it.
  virtual int MakeVertexShader(const GpuVertexShader&) { return 0; }
  virtual void FreeVertexShader(const GpuVertexShader&) {}
};

GpuBackend* MakeRecordingBackend();
// Null when no OpenGL 3.3 context can be made.
GpuBackend* MakeHeadlessGlBackend();
GpuBackend* MakeWindowGlBackend(void* sdlWindow);
// The renderer string of a temporary context, for the adapter name; null when none.
const char* ProbeGlRenderer(GpuBackendKind kind);
