// Drawing into textures and surfaces instead of the back buffer.
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"

// A null texture, or one whose surface can't be had, leads back to the back buffer.
void SetRenderTexture(Texture* texture, int withDepth) {
  EndFrame();
  GpuSurface* surface = nullptr;
  if (texture && texture->texture && texture->texture->GetSurfaceLevel(0, &surface) == GPU_OK) {
    SetRenderSurface(surface, withDepth);
    // Gives back the reference from GetSurfaceLevel. RenderSurface keeps the bare pointer, so the
    // texture must live while it is the target.
    surface->Release();
  } else {
    RestoreBackBuffer();
  }
}

void SetRenderSurface(GpuSurface* surface, int withDepth) {
  if (!surface) {
    RestoreBackBuffer();
    return;
  }
  // The screen size is saved on leaving the back buffer, not between targets: going from screen to
  // A to B still restores the screen's size.
  if (!RenderSurface) {
    SavedDisplayWidth = DisplayWidth;
    SavedDisplayHeight = DisplayHeight;
  }
  RenderSurface = surface;
  GpuSurfaceDesc desc;
  surface->GetDesc(&desc);
  DisplayWidth = (int)desc.Width;
  DisplayHeight = (int)desc.Height;
  if (D3DDevice) D3DDevice->SetRenderTarget(surface, withDepth ? GetDepthSurface((int)desc.Width) : nullptr);
  SetViewportRect(0, 0, 0, 0);
  SetRenderStateCached(RS_ZENABLE, withDepth ? 1 : 0);
  // Sends the depth setting to the device now, before anything is drawn into the new target.
  FlushStateCache();
  CurrentMaterial = nullptr;
}

// Also resets the viewport, depth test and current material when no other target was set.
void RestoreBackBuffer() {
  if (RenderSurface) {
    EndFrame();
    DisplayWidth = SavedDisplayWidth;
    DisplayHeight = SavedDisplayHeight;
    if (D3DDevice) D3DDevice->SetRenderTarget(SavedBackBuffer, SavedDepthSurface);
    RenderSurface = nullptr;
  }
  SetViewportRect(0, 0, 0, 0);
  SetRenderStateCached(RS_ZENABLE, 1);
  FlushStateCache();
  CurrentMaterial = nullptr;
}

// Depth surfaces are square, made on first use and kept by side; 0 means the back buffer's own.
GpuSurface* GetDepthSurface(int size) {
  if (size == 0) return SavedDepthSurface;
  auto it = DepthSurfaceCache.find(size);
  if (it != DepthSurfaceCache.end()) return it->second;
  GpuSurface* s = nullptr;
  if (!D3DDevice || D3DDevice->CreateDepthStencilSurface(size, size, FMT_D16, 0, &s) != GPU_OK) return nullptr;
  DepthSurfaceCache[size] = s;
  return s;
}

void ReleaseDepthSurfaces() {
  for (auto& entry : DepthSurfaceCache) entry.second->Release();
  DepthSurfaceCache.clear();
}
