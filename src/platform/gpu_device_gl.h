// The drawing context under the OpenGL backend: an SDL window's context or
// a headless EGL one. Either way the back buffer is a texture of our own.
#pragma once
#include "platform/gpu_backend.h"

class GlContext {
 public:
  virtual ~GlContext() {}
  // Makes the context current (the first call creates it); 0 on success.
  virtual int Open(const GpuPresentParameters& params) = 0;
  virtual void* GetProc(const char* name) = 0;
  // Shows the frame whose pixels are in the read framebuffer (window only).
  virtual void Show(int width, int height) = 0;
  virtual int WindowLost(const GpuPresentParameters& params) = 0;
};

GlContext* MakeEglContext();
GlContext* MakeSdlContext(void* sdlWindow);
GpuBackend* MakeGlBackend(GlContext* context);
