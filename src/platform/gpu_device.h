// The graphics device: the calls the rendering layer makes, over one of three
// backends (OpenGL in an SDL window, OpenGL headless through EGL, or a
// recording device that draws nothing). The device keeps every render state,
// stage state, transform, binding and buffer itself; a backend only turns
// them into pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu_types.h"

class GpuDevice;
class GpuBackend;
class GpuTexture;

// Reference-counted device object. Release at zero deletes it; the device
// forgets every binding of an object that goes away.
class GpuObject {
 public:
  virtual ~GpuObject();
  uint32_t AddRef();
  uint32_t Release();
  uint32_t References() const { return refs_; }

  GpuDevice* device = nullptr;
  void* backendHandle = nullptr;  // owned by the backend
  uint32_t pool = POOL_MANAGED;
  bool counted = false;           // counts as a default-pool object for Reset

 protected:
  GpuObject* owner_ = nullptr;  // a texture level counts on its texture
  uint32_t refs_ = 1;
};

enum GpuSurfaceKind { SURFACE_BACKBUFFER, SURFACE_AUTODEPTH, SURFACE_TEXTURELEVEL, SURFACE_RENDERTARGET, SURFACE_DEPTH };

class GpuSurface : public GpuObject {
 public:
  GpuSurface(GpuDevice* dev, GpuSurfaceKind kind, const GpuSurfaceDesc& desc, GpuTexture* texture, int level);
  ~GpuSurface() override;
  GpuResult GetDesc(GpuSurfaceDesc* desc) const;
  GpuResult LockRect(GpuLockedRect* locked, const GpuRect* rect, uint32_t flags);
  GpuResult UnlockRect();

  GpuSurfaceKind kind;
  GpuSurfaceDesc desc{};
  GpuTexture* texture = nullptr;  // for texture levels
  int level = 0;
  bool lockable = false;
  bool locked = false;
  uint32_t lockFlags = 0;
  std::vector<uint8_t> lockMemory;  // copy of the pixels while a render surface is locked
};

class GpuTexture : public GpuObject {
 public:
  GpuTexture(GpuDevice* dev, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
             uint32_t pool, uint32_t faces = 1);
  ~GpuTexture() override;
  uint32_t GetLevelCount() const { return levelCount; }
  GpuResult GetLevelDesc(uint32_t level, GpuSurfaceDesc* desc) const;
  GpuResult GetSurfaceLevel(uint32_t level, GpuSurface** surface);
  GpuResult LockRect(uint32_t level, GpuLockedRect* locked, const GpuRect* rect, uint32_t flags);
  GpuResult UnlockRect(uint32_t level);
  bool IsCube() const { return faces == 6; }

  uint32_t width, height, usage, format;
  uint32_t levelCount = 0;
  uint32_t faces = 1;                          // 6 for a cube texture
  // Face after face (+X, -X, +Y, -Y, +Z, -Z for a cube), each with its
  // levels from the top: slot = face x levelCount + level.
  std::vector<GpuSurface*> levels;             // owned
  std::vector<std::vector<uint8_t>> pixels;    // each slot as stored, rows top first
  uint32_t dirtyLevels = 0;                    // bit per level (of any face) changed since the backend saw it

 protected:
  friend class GpuSurface;
  GpuResult LockSlot(uint32_t slot, GpuLockedRect* locked, const GpuRect* rect, uint32_t flags);
  GpuResult UnlockSlot(uint32_t slot);
};

enum GpuCubeFace : uint32_t {
  CUBEFACE_POSITIVE_X, CUBEFACE_NEGATIVE_X, CUBEFACE_POSITIVE_Y, CUBEFACE_NEGATIVE_Y, CUBEFACE_POSITIVE_Z,
  CUBEFACE_NEGATIVE_Z, CUBEFACE_COUNT
};

// Six square faces of one size and level count, sampled by a direction.
// The plain level calls of the texture work on the +X face.
class GpuCubeTexture : public GpuTexture {
 public:
  GpuCubeTexture(GpuDevice* dev, uint32_t edge, uint32_t levelCount, uint32_t usage, uint32_t format, uint32_t pool)
      : GpuTexture(dev, edge, edge, levelCount, usage, format, pool, CUBEFACE_COUNT) {}
  GpuResult GetCubeMapSurface(uint32_t face, uint32_t level, GpuSurface** surface);
  GpuResult LockRect(uint32_t face, uint32_t level, GpuLockedRect* locked, const GpuRect* rect, uint32_t flags);
  GpuResult UnlockRect(uint32_t face, uint32_t level);
};

// Vertex or index data kept in memory; the backend uploads what changed.
class GpuBuffer : public GpuObject {
 public:
  GpuBuffer(GpuDevice* dev, uint32_t length, uint32_t usage, uint32_t pool);
  ~GpuBuffer() override;
  GpuResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
  GpuResult Unlock();

  uint32_t length, usage;
  std::vector<uint8_t> data;
  bool locked = false;
  bool discarded = false;                 // a discard lock since the backend last uploaded
  uint32_t dirtyBegin = 0, dirtyEnd = 0;  // bytes changed since the backend last uploaded
};

class GpuVertexBuffer : public GpuBuffer {
 public:
  GpuVertexBuffer(GpuDevice* dev, uint32_t len, uint32_t use, uint32_t f, uint32_t poolKind)
      : GpuBuffer(dev, len, use, poolKind), fvf(f) {}
  uint32_t fvf;
};

class GpuIndexBuffer : public GpuBuffer {
 public:
  GpuIndexBuffer(GpuDevice* dev, uint32_t len, uint32_t use, uint32_t f, uint32_t poolKind)
      : GpuBuffer(dev, len, use, poolKind), format(f) {}
  uint32_t format;
};

// A vertex shader made by CreateVertexShader: its declaration and code are
// kept for the backend. Handles have bit 0 set; vertex format codes never do.
struct GpuVertexShader {
  std::vector<uint32_t> declaration;
  std::vector<uint32_t> code;
  uint32_t serial = 0;  // unique over the device's life (a handle may be reused)
};

// How many calls reached the device since it was made (tests and benchmarks).
struct GpuCallCounts {
  int setRenderState, setStageState, setTexture, setTransform, setViewport, setVertexShader;
  int setStreamSource, setIndices, setConstants, clears, draws, primitives, presents, resets, beginScenes;
  int fences, fenceWaits;
  int renderStateCalls[RENDER_STATE_COUNT];
};

// One draw as the device took it (tests and benchmarks may keep a log).
struct GpuDrawRecord {
  uint32_t type, firstVertex, vertexCount, startIndex, primitives;
  uint32_t vertexShader;
  GpuTexture* textures[2];
  uint32_t srcBlend, destBlend, zFunc, blend, fogColour, fog, specular;
  uint32_t colourOp[2];
};

// Everything a backend reads to draw.
struct GpuDeviceState {
  uint32_t renderStates[RENDER_STATE_COUNT];
  uint32_t stageStates[STAGE_COUNT][STAGE_STATE_COUNT];
  GpuTexture* textures[STAGE_COUNT];
  GpuMatrix world, view, projection, textureMatrices[STAGE_COUNT];
  GpuViewport viewport;
  GpuSurface* renderTarget;
  GpuSurface* depthSurface;
  GpuVertexBuffer* stream;
  uint32_t streamStride;
  GpuIndexBuffer* indices;
  uint32_t baseVertexIndex;
  uint32_t vertexShader;  // vertex format code, or a shader handle (bit 0 set)
  const GpuVertexShader* shader;  // the shader of that handle, null for a format code
  float constants[96][4];
  bool inScene;
};

class GpuDevice {
 public:
  GpuDevice(GpuBackend* backend, const GpuCaps& caps);
  ~GpuDevice();
  // Makes the back buffer and depth surface and opens the backend; 0 on success.
  GpuResult Open(const GpuPresentParameters& params);
  uint32_t Release();  // the device goes at zero

  GpuResult TestCooperativeLevel();
  GpuResult Reset(GpuPresentParameters* params);
  GpuResult Present(const void*, const void*, void*, const void*);
  GpuResult BeginScene();
  GpuResult EndScene();
  GpuResult Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
  GpuResult GetDeviceCaps(GpuCaps* caps) const;

  GpuResult SetRenderState(uint32_t state, uint32_t value);
  GpuResult GetRenderState(uint32_t state, uint32_t* value) const;
  GpuResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
  GpuResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t* value) const;
  GpuResult SetTransform(uint32_t which, const GpuMatrix* m);
  GpuResult GetTransform(uint32_t which, GpuMatrix* m) const;
  GpuResult SetViewport(const GpuViewport* viewport);
  GpuResult GetViewport(GpuViewport* viewport) const;
  GpuResult SetTexture(uint32_t stage, GpuTexture* texture);

  GpuResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool, GpuTexture** texture);
  GpuResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                              GpuCubeTexture** texture);
  GpuResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, GpuVertexBuffer** vb);
  GpuResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, GpuIndexBuffer** ib);
  GpuResult CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                               int lockable, GpuSurface** surface);
  GpuResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                      GpuSurface** surface);

  GpuResult GetBackBuffer(uint32_t index, uint32_t type, GpuSurface** surface);
  GpuResult GetRenderTarget(GpuSurface** surface);
  GpuResult GetDepthStencilSurface(GpuSurface** surface);
  GpuResult SetRenderTarget(GpuSurface* target, GpuSurface* depth);

  GpuResult SetStreamSource(uint32_t stream, GpuVertexBuffer* vb, uint32_t stride);
  GpuResult SetIndices(GpuIndexBuffer* ib, uint32_t baseVertexIndex);
  GpuResult CreateVertexShader(const uint32_t* declaration, const uint32_t* code, uint32_t* handle,
                               uint32_t usage);
  GpuResult DeleteVertexShader(uint32_t handle);
  GpuResult SetVertexShader(uint32_t handle);
  GpuResult SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count);
  GpuResult GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) const;
  const GpuVertexShader* FindVertexShader(uint32_t handle) const;

  GpuResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primCount);
  GpuResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount);

  // A fence after the commands given so far: WaitFence returns once the
  // driver has carried them out, and forgets the fence. Ids are never 0 and
  // never reused; waiting for an unknown id returns at once.
  uint32_t InsertFence();
  GpuResult WaitFence(uint32_t fence);

  // Device loss the way a full-screen device loses itself: lost while the
  // flag is set (or while the full-screen window is minimised or unfocused),
  // then not-reset until a Reset succeeds.
  void SimulateDeviceLoss(int lost);
  // Default-pool objects alive now (a Reset fails while any is).
  int DefaultPoolObjects() const { return defaultObjects_; }
  const char* RendererName() const;
  GpuBackend* Backend() const { return backend_; }

  // Object bookkeeping (called by the objects).
  void ObjectMade(GpuObject* object);
  void ObjectGone(GpuObject* object);
  // The back buffer's pixels into memory of its format (top row first) and back.
  void ReadSurface(GpuSurface* surface, uint8_t* pixels, int pitch);
  void WriteSurface(GpuSurface* surface, const uint8_t* pixels, int pitch);

  GpuDeviceState state{};
  GpuCallCounts counts{};
  std::vector<GpuDrawRecord>* drawLog = nullptr;  // when set, every accepted draw is appended
  GpuPresentParameters present{};

 private:
  GpuResult CheckTexture(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool) const;
  GpuResult MakeSwapSurfaces();
  void LogDraw(uint32_t type, uint32_t first, uint32_t count, uint32_t startIndex, uint32_t primitives);
  void FreeSwapSurfaces();

  GpuBackend* backend_;
  GpuCaps caps_;
  uint32_t refs_ = 1;
  int defaultObjects_ = 0;
  int simulatedLoss_ = 0;
  int needsReset_ = 0;
  GpuSurface* backBuffer_ = nullptr;
  GpuSurface* autoDepth_ = nullptr;
  std::vector<GpuObject*> live_;
  std::vector<GpuVertexShader*> shaders_;  // handle = ((index + 1) << 1) | 1
  struct Fence {
    uint32_t id;
    uint64_t backendFence;
  };
  std::vector<Fence> fences_;
  uint32_t nextShaderSerial_ = 1;
};

// Which backend CreateDevice uses.
enum GpuBackendKind { GPU_BACKEND_WINDOW, GPU_BACKEND_HEADLESS, GPU_BACKEND_RECORDING };

// The adapter side: modes, capabilities and format checks of the one adapter.
class GpuSystem {
 public:
  explicit GpuSystem(GpuBackendKind kind);
  uint32_t Release();
  uint32_t GetAdapterCount() const { return 1; }
  GpuResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, GpuAdapterIdentifier* id) const;
  GpuResult GetAdapterDisplayMode(uint32_t adapter, GpuDisplayMode* mode) const;
  uint32_t GetAdapterModeCount(uint32_t adapter) const;
  GpuResult EnumAdapterModes(uint32_t adapter, uint32_t index, GpuDisplayMode* mode) const;
  GpuResult GetDeviceCaps(uint32_t adapter, uint32_t type, GpuCaps* caps) const;
  GpuResult CheckDeviceType(uint32_t adapter, uint32_t type, uint32_t displayFormat, uint32_t backFormat,
                            int windowed) const;
  GpuResult CheckDeviceFormat(uint32_t adapter, uint32_t type, uint32_t displayFormat, uint32_t usage,
                              uint32_t resourceType, uint32_t format) const;
  GpuResult CheckDepthStencilMatch(uint32_t adapter, uint32_t type, uint32_t displayFormat,
                                   uint32_t targetFormat, uint32_t depthFormat) const;
  GpuResult CreateDevice(uint32_t adapter, uint32_t type, void* window, uint32_t behaviour,
                         GpuPresentParameters* params, GpuDevice** device);

  // Tests give the adapter another mode list.
  void SetModes(const std::vector<GpuDisplayMode>& modes) { modes_ = modes; }

  GpuBackendKind kind;

 private:
  GpuCaps caps_{};
  GpuAdapterIdentifier id_{};
  std::vector<GpuDisplayMode> modes_;
  GpuDisplayMode desktop_{};
};

// The system for the chosen backend (GpuBackendChoice), or null when there
// is none to be had.
GpuSystem* CreateGpuSystem();
extern GpuBackendKind GpuBackendChoice;
// Tests make device creation fail on demand.
extern int GpuFailNextCreateDevice;
