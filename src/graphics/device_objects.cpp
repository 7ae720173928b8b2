// What is released before a device reset and made again after it, and the
// full releases of graphics resources.
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shaders.h"

void InitDeviceObjects() {
  SceneOpen = 0;
  InitTextures();
  InitDefaultMaterialAndLight();
}

void InvalidateDeviceObjects() {
  EndFrame();
  RestoreBackBuffer();
  if (SavedBackBuffer) SavedBackBuffer->Release();
  if (SavedDepthSurface) SavedDepthSurface->Release();
  SavedBackBuffer = nullptr;
  SavedDepthSurface = nullptr;
  ReleaseDepthSurfaces();
  // A batch selected but left empty still holds locks into buffers the
  // reset frees.
  UnlockBatches();
  InvalidateIndexBuffers();
  InvalidateVertexBuffers();
  InvalidateTextures();
  DeleteVertexShaders();
}

void RestoreDeviceObjects() {
  if (!D3DDevice) return;
  ReapplyStateCache();
  RestoreIndexBuffers();
  RestoreVertexBuffers();
  RestoreTextures();
  ResetVertexShaderCache();
  WriteFixedShaderConstants();
  ResetWorldTransform();
  // A reset returns the device's transforms to identity too.
  ReapplyTransforms();
  ClearScreen(0, 1, 1);
  PresentFrame();
  D3DDevice->GetRenderTarget(&SavedBackBuffer);
  if (D3DDevice->GetDepthStencilSurface(&SavedDepthSurface) != GPU_OK) SavedDepthSurface = nullptr;
  RenderSurface = nullptr;
  RestoreSharedTextures();
}

void FreeDeviceObjects() {
  EndFrame();
  RestoreBackBuffer();
  ReleaseMaterials(0);
  ReleaseTextures(0);
  ReleaseAllVertexBuffers();
  ReleaseDepthSurfaces();
}

void ReleaseAllResources(int recreate) {
  EndFrame();
  ReleaseBatchBuffers();
  ForgetSharedTextures();
  DeleteAllMeshes();
  ReleaseMaterials(recreate);
  ReleaseTextures(recreate);
  ReleaseAllVertexBuffers();
  ReleaseAllIndexBuffers();
  ReleaseDepthSurfaces();
  if (recreate) CreateBatchBuffers();
}
