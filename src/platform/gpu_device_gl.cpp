// OpenGL backends (placeholder until the GL path lands).
#include "platform/gpu_backend.h"

GpuBackend* MakeHeadlessGlBackend() { return nullptr; }
GpuBackend* MakeWindowGlBackend(void*) { return nullptr; }
const char* ProbeGlRenderer(GpuBackendKind) { return nullptr; }
