// The device: state, objects, resets and device loss. Drawing goes to the backend.
#include "platform/gpu_device.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu_backend.h"
#include "platform/gpu_device_defaults.h"
#include "platform/shader_tokens.h"

// ---- objects ----

GpuObject::~GpuObject() {}

// A texture level has its texture as owner and passes the count on to it. Holding one level
// therefore keeps the whole texture alive, and no level has a life of its own.
uint32_t GpuObject::AddRef() {
  if (owner_) return owner_->AddRef();
  return ++refs_;
}

uint32_t GpuObject::Release() {
  if (owner_) return owner_->Release();
  // A count already at 0 stays there; taking one more would wrap it to the largest number and the
  // object would seem to be held.
  if (refs_ == 0) return 0;
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

GpuSurface::GpuSurface(GpuDevice* dev, GpuSurfaceKind k, const GpuSurfaceDesc& d, GpuTexture* tex, int lvl)
    : kind(k), desc(d), texture(tex), level(lvl) {
  device = dev;
  pool = d.Pool;
  owner_ = tex;
  // A level is not reported to the device, because its texture reports itself once. A default-pool
  // texture with nine levels thus counts as one object in the tally that Reset checks.
  if (!tex && dev) dev->ObjectMade(this);
}

GpuSurface::~GpuSurface() {
  // Mirrors the constructor: only what was reported is taken back. A null device means the device
  // went first and there is nothing left to tell.
  if (!texture && device) device->ObjectGone(this);
}

GpuResult GpuSurface::GetDesc(GpuSurfaceDesc* d) const {
  if (!d) return GPUERR_INVALIDCALL;
  *d = desc;
  return GPU_OK;
}

// A level locks the memory its texture keeps. A surface of its own has no lasting memory here, so
// its pixels are fetched from the backend into lockMemory, and the caller gets a pointer into that
// copy.
GpuResult GpuSurface::LockRect(GpuLockedRect* out, const GpuRect* rect, uint32_t flags) {
  if (!out) return GPUERR_INVALIDCALL;
  if (texture) return texture->LockSlot((uint32_t)level, out, rect, flags);
  if (!device || locked || !lockable) return GPUERR_INVALIDCALL;
  int pitch = GpuFormatPitch(desc.Format, desc.Width);
  if (pitch <= 0) return GPUERR_INVALIDCALL;
  // The whole surface is fetched even when a rectangle is given; the rectangle only moves the
  // returned pointer. Pitch is the row length of the full surface in both cases.
  lockMemory.assign((size_t)pitch * desc.Height, 0);
  device->ReadSurface(this, lockMemory.data(), pitch);
  locked = true;
  lockFlags = flags;
  size_t offset = 0;
  if (rect) offset = (size_t)rect->top * pitch + (size_t)rect->left * GpuFormatBytes(desc.Format);
  out->Pitch = pitch;
  out->pBits = lockMemory.data() + offset;
  return GPU_OK;
}

GpuResult GpuSurface::UnlockRect() {
  if (texture) return texture->UnlockSlot((uint32_t)level);
  if (!locked) return GPUERR_INVALIDCALL;
  locked = false;
  // The whole copy goes back, not just the locked rectangle. That is right only because LockRect
  // filled all of it from the surface first. A read-only lock skips the write, so changes made
  // under it are lost.
  if (device && !(lockFlags & LOCK_READONLY))
    device->WriteSurface(this, lockMemory.data(), GpuFormatPitch(desc.Format, desc.Width));
  // The copy is freed here, so the pointer given by LockRect is dead after the unlock.
  lockMemory.clear();
  lockMemory.shrink_to_fit();
  return GPU_OK;
}

GpuTexture::GpuTexture(GpuDevice* dev, uint32_t w, uint32_t h, uint32_t levelTotal, uint32_t use, uint32_t fmt,
                       uint32_t poolKind, uint32_t faceCount)
    : width(w), height(h), usage(use), format(fmt), faces(faceCount) {
  device = dev;
  pool = poolKind;
  // Counts the levels of a full chain, down to 1 x 1, from the larger side. For 256 x 64 the loop
  // stops at 9, as 256 >> 9 is 0: 256, 128, 64, 32, 16, 8, 4, 2 and 1 wide.
  uint32_t most = 1;
  while ((w >> most) || (h >> most)) most++;
  // A request for 0 levels means the full chain, and a request for more than that is cut to it.
  levelCount = levelTotal == 0 || levelTotal > most ? most : levelTotal;
  for (uint32_t face = 0; face < faces; face++) {
    uint32_t lw = w, lh = h;
    for (uint32_t i = 0; i < levelCount; i++) {
      GpuSurfaceDesc d{};
      d.Format = fmt;
      d.Type = RTYPE_SURFACE;
      d.Usage = use;
      d.Pool = poolKind;
      d.Width = lw;
      d.Height = lh;
      d.Size = GpuFormatPitch(fmt, lw) * GpuFormatRows(fmt, lh);
      // The surface's level is its place in the levels list, counted over all faces, not the level
      // within its face. LockSlot and ReadSurface index with it directly.
      levels.push_back(new GpuSurface(dev, SURFACE_TEXTURELEVEL, d, this, (int)(face * levelCount + i)));
      // A render target gets an empty entry, as its pixels are kept by the backend. The entry is
      // still added so that pixels and levels keep the same numbering.
      pixels.emplace_back(use & USAGE_RENDERTARGET ? 0 : d.Size, 0);
      // The sides halve on their own but never go below 1: after 4 x 1 come 2 x 1 and 1 x 1.
      lw = std::max(1u, lw >> 1);
      lh = std::max(1u, lh >> 1);
    }
  }
  // One bit for each level, all set at the start: 9 levels give 0x1FF. The faces of a cube share
  // the bits.
  dirtyLevels = (1u << levelCount) - 1;
  if (dev) dev->ObjectMade(this);
}

GpuTexture::~GpuTexture() {
  // This must come before the levels are deleted. The render target may be one of them, and
  // ObjectGone reads its texture field to find that out.
  if (device) device->ObjectGone(this);
  for (GpuSurface* s : levels) delete s;
}

GpuResult GpuTexture::GetLevelDesc(uint32_t level, GpuSurfaceDesc* d) const {
  if (level >= levelCount || !d) return GPUERR_INVALIDCALL;
  *d = levels[level]->desc;
  return GPU_OK;
}

GpuResult GpuTexture::GetSurfaceLevel(uint32_t level, GpuSurface** s) {
  if (level >= levelCount || !s) return GPUERR_INVALIDCALL;
  // The count taken here is the texture's own, so the caller gives it back by releasing either the
  // level or the texture.
  AddRef();
  *s = levels[level];
  return GPU_OK;
}

GpuResult GpuTexture::LockRect(uint32_t level, GpuLockedRect* out, const GpuRect* rect, uint32_t flags) {
  if (level >= levelCount) return GPUERR_INVALIDCALL;
  return LockSlot(level, out, rect, flags);
}

GpuResult GpuTexture::UnlockRect(uint32_t level) {
  if (level >= levelCount) return GPUERR_INVALIDCALL;
  return UnlockSlot(level);
}

// Locks one entry of the levels list in the texture's own memory, with no copy and no backend
// call. Each slot can be locked once at a time, while other slots may be locked alongside it.
// Render targets are refused because they have no memory here.
GpuResult GpuTexture::LockSlot(uint32_t slot, GpuLockedRect* out, const GpuRect* rect, uint32_t flags) {
  if (slot >= levels.size() || !out || (usage & USAGE_RENDERTARGET) || levels[slot]->locked)
    return GPUERR_INVALIDCALL;
  const GpuSurfaceDesc& d = levels[slot]->desc;
  int pitch = GpuFormatPitch(format, d.Width);
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > (int)d.Width || rect->bottom > (int)d.Height ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return GPUERR_INVALIDCALL;
    // Compressed formats are stored in blocks of 4 x 4 pixels, so the offset counts block rows and
    // blocks. In DXT1, top 8 and left 12 give 2 * pitch + 3 * 8 bytes. A corner inside a block is
    // rounded down to the start of that block.
    if (format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5)
      offset = (size_t)(rect->top / 4) * pitch + (size_t)(rect->left / 4) * (format == FMT_DXT1 ? 8 : 16);
    else
      offset = (size_t)rect->top * pitch + (size_t)rect->left * GpuFormatBytes(format);
  }
  levels[slot]->locked = true;
  levels[slot]->lockFlags = flags;
  out->Pitch = pitch;
  out->pBits = pixels[slot].data() + offset;
  return GPU_OK;
}

GpuResult GpuTexture::UnlockSlot(uint32_t slot) {
  if (slot >= levels.size() || !levels[slot]->locked) return GPUERR_INVALIDCALL;
  levels[slot]->locked = false;
  // Marks the whole level as changed, whatever rectangle was locked. The remainder drops the face:
  // with 9 levels, slot 21 is level 3 of face 2 and sets bit 3, which stands for that level on all
  // faces.
  if (!(levels[slot]->lockFlags & LOCK_READONLY)) dirtyLevels |= 1u << (slot % levelCount);
  return GPU_OK;
}

// Faces lie one after another in the levels list, each with its full run of levels. Face and level
// are checked apart, since a level too large would otherwise land in the next face.
GpuResult GpuCubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, GpuSurface** s) {
  if (face >= CUBEFACE_COUNT || level >= levelCount || !s) return GPUERR_INVALIDCALL;
  AddRef();
  *s = levels[face * levelCount + level];
  return GPU_OK;
}

GpuResult GpuCubeTexture::LockRect(uint32_t face, uint32_t level, GpuLockedRect* out, const GpuRect* rect,
                                   uint32_t flags) {
  if (face >= CUBEFACE_COUNT || level >= levelCount) return GPUERR_INVALIDCALL;
  return LockSlot(face * levelCount + level, out, rect, flags);
}

GpuResult GpuCubeTexture::UnlockRect(uint32_t face, uint32_t level) {
  if (face >= CUBEFACE_COUNT || level >= levelCount) return GPUERR_INVALIDCALL;
  return UnlockSlot(face * levelCount + level);
}

GpuBuffer::GpuBuffer(GpuDevice* dev, uint32_t len, uint32_t use, uint32_t poolKind)
    : length(len), usage(use), data(len, 0) {
  device = dev;
  pool = poolKind;
  dirtyEnd = len;
  if (dev) dev->ObjectMade(this);
}

GpuBuffer::~GpuBuffer() {
  if (device) device->ObjectGone(this);
}

// A lock of [offset, offset + size); size 0 is the rest of the buffer.
GpuResult GpuBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** out, uint32_t flags) {
  // The offset is checked before the subtractions below, which would wrap if it lay past the end.
  // Comparing size with length - offset also avoids a sum that could wrap.
  if (!out || locked || offset > length) return GPUERR_INVALIDCALL;
  if (size == 0) size = length - offset;
  if (size > length - offset) return GPUERR_INVALIDCALL;
  // The caller gives up the old contents, so ranges noted earlier no longer matter and this one
  // replaces them. The bytes in data are not cleared.
  if (flags & LOCK_DISCARD) {
    discarded = true;
    dirtyBegin = offset;
    dirtyEnd = offset + size;
  } else if (!(flags & LOCK_READONLY)) {
    // Equal ends mean that nothing is dirty. The new range is then taken as it is, because merging
    // with an old position would stretch it for no reason.
    if (dirtyBegin == dirtyEnd) {
      dirtyBegin = offset;
      dirtyEnd = offset + size;
    } else {
      // Only one range is kept, so it grows to cover both and the gap between them: [0, 64) and
      // [128, 160) become [0, 160).
      dirtyBegin = std::min(dirtyBegin, offset);
      dirtyEnd = std::max(dirtyEnd, offset + size);
    }
  }
  locked = true;
  *out = data.data() + offset;
  return GPU_OK;
}

GpuResult GpuBuffer::Unlock() {
  if (!locked) return GPUERR_INVALIDCALL;
  // The dirty range was already noted by Lock, so nothing but the flag changes. The bytes in that
  // range are final only from here on.
  locked = false;
  return GPU_OK;
}

// ---- device ----

GpuDevice::GpuDevice(GpuBackend* backend, const GpuCaps& caps) : backend_(backend), caps_(caps) {}

// The device owns the backend and deletes it last, since freeing the surfaces, objects, shaders
// and fences all goes through it.
GpuDevice::~GpuDevice() {
  FreeSwapSurfaces();
  // Objects the program still holds stay valid as records but lose the device.
  for (GpuObject* o : live_) {
    if (backend_) backend_->FreeObject(o);
    // With no device set, the object's destructor will not call ObjectGone on a device that no
    // longer exists.
    o->device = nullptr;
  }
  live_.clear();
  for (GpuVertexShader* s : shaders_)
    if (s) {
      backend_->FreeVertexShader(*s);
      delete s;
    }
  for (const Fence& f : fences_) backend_->DeleteFence(f.backendFence);
  delete backend_;
}

// Gives the caller a small number and keeps the backend's own fence beside it in fences_, oldest
// first. At most eight are kept.
uint32_t GpuDevice::InsertFence() {
  static uint32_t lastId = 0;
  counts.fences++;
  // The number 0 is skipped when the counter wraps, so no fence ever has it.
  if (++lastId == 0) lastId = 1;
  // A device waiting for a reset gives no commands to the backend. It stores 0, the backend's
  // value for no fence, on which a wait returns at once.
  const uint64_t f = needsReset_ ? 0 : backend_->InsertFence();
  // A fence is kept only while one frame is waited for; a stale one is dropped.
  if (fences_.size() >= 8) {
    backend_->DeleteFence(fences_.front().backendFence);
    fences_.erase(fences_.begin());
  }
  fences_.push_back(Fence{lastId, f});
  return lastId;
}

// An id can be waited for once. One that was dropped as stale, was already waited for or never
// existed counts as done and returns GPU_OK without waiting.
GpuResult GpuDevice::WaitFence(uint32_t id) {
  for (size_t i = 0; i < fences_.size(); i++) {
    if (fences_[i].id != id) continue;
    counts.fenceWaits++;
    uint64_t f = fences_[i].backendFence;
    fences_.erase(fences_.begin() + (long)i);
    backend_->WaitFence(f);
    backend_->DeleteFence(f);
    return GPU_OK;
  }
  return GPU_OK;
}

uint32_t GpuDevice::Release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

const char* GpuDevice::RendererName() const { return backend_->RendererName(); }

// Called from the objects' constructors, which must have set pool by then. The answer is stored in
// counted, so that ObjectGone takes off exactly what was added here even if pool is changed later.
void GpuDevice::ObjectMade(GpuObject* o) {
  live_.push_back(o);
  o->counted = o->pool == POOL_DEFAULT;
  if (o->counted) defaultObjects_++;
}

// Called from an object's destructor. The state holds plain pointers without a reference, so each
// one that names the object is cleared here; a draw would otherwise read freed memory.
void GpuDevice::ObjectGone(GpuObject* o) {
  for (GpuTexture*& t : state.textures)
    if (t == o) t = nullptr;
  if (state.stream == o) state.stream = nullptr;
  if (state.indices == o) state.indices = nullptr;
  if (state.depthSurface == o) state.depthSurface = nullptr;
  // The target may be the object itself or a level of it when it is a texture. Drawing then falls
  // back to the back buffer together with the automatic depth surface, which also replaces the
  // null set just above.
  if (state.renderTarget == o || (state.renderTarget && state.renderTarget->texture == o)) {
    state.renderTarget = backBuffer_;
    state.depthSurface = autoDepth_;
  }
  backend_->FreeObject(o);
  if (o->counted) defaultObjects_--;
  auto it = std::find(live_.begin(), live_.end(), o);
  // The last entry fills the gap, which avoids moving the rest of the list. The order of live_
  // therefore means nothing.
  if (it != live_.end()) {
    *it = live_.back();
    live_.pop_back();
  }
}

// The pixels of an ordinary texture are in its own memory and are copied row by row, since the
// caller's pitch may be wider than a stored row. Render targets and surfaces of their own are read
// through the backend.
void GpuDevice::ReadSurface(GpuSurface* s, uint8_t* pixels, int pitch) {
  if (s->texture && !(s->texture->usage & USAGE_RENDERTARGET)) {
    const std::vector<uint8_t>& src = s->texture->pixels[s->level];
    int rowBytes = GpuFormatPitch(s->desc.Format, s->desc.Width);
    int rows = GpuFormatRows(s->desc.Format, s->desc.Height);
    for (int y = 0; y < rows; y++) memcpy(pixels + (size_t)y * pitch, src.data() + (size_t)y * rowBytes, rowBytes);
    return;
  }
  backend_->ReadSurface(s, pixels, pitch);
}

void GpuDevice::WriteSurface(GpuSurface* s, const uint8_t* pixels, int pitch) { backend_->WriteSurface(s, pixels, pitch); }

GpuResult GpuDevice::MakeSwapSurfaces() {
  GpuSurfaceDesc d{};
  d.Format = present.BackBufferFormat;
  d.Type = RTYPE_SURFACE;
  d.Usage = USAGE_RENDERTARGET;
  d.Pool = POOL_DEFAULT;
  d.Width = present.BackBufferWidth;
  d.Height = present.BackBufferHeight;
  d.Size = GpuFormatPitch(d.Format, d.Width) * d.Height;
  // The device is passed as null and set only afterwards, so ObjectMade does not run. The swap
  // surfaces stay out of live_ and of the default-pool tally; counted there, they would make Reset
  // refuse forever.
  backBuffer_ = new GpuSurface(nullptr, SURFACE_BACKBUFFER, d, nullptr, 0);
  backBuffer_->device = this;
  backBuffer_->lockable = (present.Flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  backend_->MakeSurface(backBuffer_);
  if (present.EnableAutoDepthStencil) {
    // The description is reused, so the depth surface has the size of the back buffer.
    d.Format = present.AutoDepthStencilFormat;
    d.Usage = USAGE_DEPTHSTENCIL;
    d.Size = GpuFormatPitch(d.Format, d.Width) * d.Height;
    autoDepth_ = new GpuSurface(nullptr, SURFACE_AUTODEPTH, d, nullptr, 0);
    autoDepth_->device = this;
    backend_->MakeSurface(autoDepth_);
  }
  return GPU_OK;
}

void GpuDevice::FreeSwapSurfaces() {
  // The swap surfaces are the device's own; held references become dead records.
  for (GpuSurface** s : {&backBuffer_, &autoDepth_}) {
    if (!*s) continue;
    backend_->FreeObject(*s);
    (*s)->device = nullptr;
    if ((*s)->References() <= 1) delete *s;
    *s = nullptr;
  }
}

// Puts the state back to that of a fresh device, for Open and Reset alike. All bindings are
// dropped, the viewport covers the back buffer, and an open scene counts as ended. The surfaces
// must have been made first, because the state points at them.
static void DefaultState(GpuDeviceState& st, GpuSurface* back, GpuSurface* depth) {
  SetDefaultRenderStates(st.renderStates, depth != nullptr);
  SetDefaultStageStates(st.stageStates);
  for (GpuTexture*& t : st.textures) t = nullptr;
  SetIdentity(&st.world);
  SetIdentity(&st.view);
  SetIdentity(&st.projection);
  for (GpuMatrix& m : st.textureMatrices) SetIdentity(&m);
  st.renderTarget = back;
  st.depthSurface = depth;
  st.viewport = GpuViewport{0, 0, back ? back->desc.Width : 0, back ? back->desc.Height : 0, 0.0f, 1.0f};
  st.stream = nullptr;
  st.streamStride = 0;
  st.indices = nullptr;
  st.baseVertexIndex = 0;
  st.vertexShader = 0;
  st.shader = nullptr;
  memset(st.constants, 0, sizeof st.constants);
  st.inScene = false;
}

// The backend must have its context before any surface is made in it. When that fails, no swap
// surfaces are made.
GpuResult GpuDevice::Open(const GpuPresentParameters& params) {
  present = params;
  if (backend_->Open(present) != 0) return GPUERR_NOTAVAILABLE;
  MakeSwapSurfaces();
  DefaultState(state, backBuffer_, autoDepth_);
  return GPU_OK;
}

// Reports loss in two stages. While the window is lost the answer is GPUERR_DEVICELOST; once it is
// back, needsReset_ is still set and the answer is GPUERR_DEVICENOTRESET until a Reset succeeds.
GpuResult GpuDevice::TestCooperativeLevel() {
  if (simulatedLoss_ || backend_->WindowLost(present)) {
    needsReset_ = 1;
    return GPUERR_DEVICELOST;
  }
  return needsReset_ ? GPUERR_DEVICENOTRESET : GPU_OK;
}

void GpuDevice::SimulateDeviceLoss(int lost) {
  // Ending the loss does not clear needsReset_, so a Reset is still needed, as after a real one.
  simulatedLoss_ = lost;
  if (lost) needsReset_ = 1;
}

// Checks everything that can refuse before it changes anything. Then the old surfaces go, the
// backend opens again with the new parameters, and new surfaces and a default state follow.
// Shaders and objects outside the default pool are kept, but the caller must bind them again.
GpuResult GpuDevice::Reset(GpuPresentParameters* params) {
  if (!params) return GPUERR_INVALIDCALL;
  if (simulatedLoss_ || backend_->WindowLost(*params)) return GPUERR_DEVICELOST;
  // Every default-pool object and every held reference to the swap surfaces
  // must be gone, as before any reset.
  if (defaultObjects_ > 0 || (backBuffer_ && backBuffer_->References() > 1) ||
      (autoDepth_ && autoDepth_->References() > 1)) {
    needsReset_ = 1;
    return GPUERR_INVALIDCALL;
  }
  counts.resets++;
  FreeSwapSurfaces();
  present = *params;
  // A side of 0 becomes 8, so the surfaces are never empty. Only the device's copy is changed, not
  // the caller's parameters.
  if (present.BackBufferWidth == 0) present.BackBufferWidth = 8;
  if (present.BackBufferHeight == 0) present.BackBufferHeight = 8;
  if (backend_->Open(present) != 0) {
    needsReset_ = 1;
    return GPUERR_NOTAVAILABLE;
  }
  MakeSwapSurfaces();
  DefaultState(state, backBuffer_, autoDepth_);
  // Cleared only at the very end, so after a failed attempt drawing stays off and the caller can
  // try again.
  needsReset_ = 0;
  return GPU_OK;
}

GpuResult GpuDevice::Present(const void*, const void*, void*, const void*) {
  // Unlike the draw calls, this one reports a pending reset, so a frame loop learns of the loss
  // here.
  if (simulatedLoss_ || needsReset_) return GPUERR_DEVICELOST;
  if (state.inScene) return GPUERR_INVALIDCALL;
  counts.presents++;
  backend_->Present();
  return GPU_OK;
}

GpuResult GpuDevice::BeginScene() {
  if (state.inScene) return GPUERR_INVALIDCALL;
  state.inScene = true;
  counts.beginScenes++;
  return GPU_OK;
}

GpuResult GpuDevice::EndScene() {
  if (!state.inScene) return GPUERR_INVALIDCALL;
  state.inScene = false;
  return GPU_OK;
}

GpuResult GpuDevice::Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t colour, float z,
                           uint32_t stencil) {
  if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !state.depthSurface) return GPUERR_INVALIDCALL;
  counts.clears++;
  // With a reset pending the call is still counted and returns GPU_OK but does nothing. Callers
  // can finish their frame and need not test each call.
  if (!needsReset_) backend_->Clear(state, flags, colour, z, stencil);
  return GPU_OK;
}

GpuResult GpuDevice::GetDeviceCaps(GpuCaps* caps) const {
  if (!caps) return GPUERR_INVALIDCALL;
  *caps = caps_;
  return GPU_OK;
}

GpuResult GpuDevice::SetRenderState(uint32_t s, uint32_t value) {
  if (s >= RENDER_STATE_COUNT) return GPUERR_INVALIDCALL;
  state.renderStates[s] = value;
  counts.setRenderState++;
  counts.renderStateCalls[s]++;
  return GPU_OK;
}

GpuResult GpuDevice::GetRenderState(uint32_t s, uint32_t* value) const {
  if (s >= RENDER_STATE_COUNT || !value) return GPUERR_INVALIDCALL;
  *value = state.renderStates[s];
  return GPU_OK;
}

GpuResult GpuDevice::SetTextureStageState(uint32_t stage, uint32_t s, uint32_t value) {
  if (stage >= STAGE_COUNT || s >= STAGE_STATE_COUNT) return GPUERR_INVALIDCALL;
  state.stageStates[stage][s] = value;
  counts.setStageState++;
  return GPU_OK;
}

GpuResult GpuDevice::GetTextureStageState(uint32_t stage, uint32_t s, uint32_t* value) const {
  if (stage >= STAGE_COUNT || s >= STAGE_STATE_COUNT || !value) return GPUERR_INVALIDCALL;
  *value = state.stageStates[stage][s];
  return GPU_OK;
}

// Gives the place of a matrix in the state, or null for an unknown number, which both SetTransform
// and GetTransform turn into an error. Texture matrices are numbered on from TS_TEXTURE0, one for
// each stage.
static GpuMatrix* TransformSlot(GpuDeviceState& st, uint32_t which) {
  if (which == TS_WORLD) return &st.world;
  if (which == TS_VIEW) return &st.view;
  if (which == TS_PROJECTION) return &st.projection;
  if (which >= TS_TEXTURE0 && which < TS_TEXTURE0 + (uint32_t)STAGE_COUNT) return &st.textureMatrices[which - TS_TEXTURE0];
  return nullptr;
}

GpuResult GpuDevice::SetTransform(uint32_t which, const GpuMatrix* m) {
  GpuMatrix* slot = TransformSlot(state, which);
  if (!slot || !m) return GPUERR_INVALIDCALL;
  *slot = *m;
  counts.setTransform++;
  return GPU_OK;
}

GpuResult GpuDevice::GetTransform(uint32_t which, GpuMatrix* m) const {
  GpuMatrix* slot = TransformSlot(const_cast<GpuDeviceState&>(state), which);
  if (!slot || !m) return GPUERR_INVALIDCALL;
  *m = *slot;
  return GPU_OK;
}

// The limits are those of the current render target, so the target has to be set first.
// SetRenderTarget also replaces the viewport, and one set before it is lost.
GpuResult GpuDevice::SetViewport(const GpuViewport* v) {
  if (!v || !state.renderTarget) return GPUERR_INVALIDCALL;
  const GpuSurfaceDesc& d = state.renderTarget->desc;
  if (v->X + v->Width > d.Width || v->Y + v->Height > d.Height || v->Width == 0 || v->Height == 0)
    return GPUERR_INVALIDCALL;
  state.viewport = *v;
  counts.setViewport++;
  return GPU_OK;
}

GpuResult GpuDevice::GetViewport(GpuViewport* v) const {
  if (!v) return GPUERR_INVALIDCALL;
  *v = state.viewport;
  return GPU_OK;
}

GpuResult GpuDevice::SetTexture(uint32_t stage, GpuTexture* t) {
  if (stage >= STAGE_COUNT) return GPUERR_INVALIDCALL;
  // No reference is taken, so binding does not keep the texture alive; ObjectGone clears the stage
  // when it dies. Null unbinds the stage.
  state.textures[stage] = t;
  counts.setTexture++;
  return GPU_OK;
}

static int IsTextureFormat(uint32_t f) {
  switch (f) {
    case FMT_A8R8G8B8: case FMT_X8R8G8B8: case FMT_R5G6B5: case FMT_X1R5G5B5: case FMT_A1R5G5B5:
    case FMT_A4R4G4B4: case FMT_DXT1: case FMT_DXT3: case FMT_DXT5:
      return 1;
    default: return 0;
  }
}

// 0 when a texture of this size, usage, format and pool can be made.
GpuResult GpuDevice::CheckTexture(uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t poolKind) const {
  if (w == 0 || h == 0 || w > caps_.MaxTextureWidth || h > caps_.MaxTextureHeight || !IsTextureFormat(format))
    return GPUERR_INVALIDCALL;
  // A texture to draw into must be in the default pool and have one of the three formats that
  // CreateRenderTarget takes as well.
  if ((usage & USAGE_RENDERTARGET) &&
      (poolKind != POOL_DEFAULT || (format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8 && format != FMT_R5G6B5)))
    return GPUERR_INVALIDCALL;
  // The top level of a compressed texture is made of whole 4 x 4 blocks.
  if ((format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5) && ((w & 3) || (h & 3))) return GPUERR_INVALIDCALL;
  return GPU_OK;
}

GpuResult GpuDevice::CreateTexture(uint32_t w, uint32_t h, uint32_t levelCount, uint32_t usage, uint32_t format,
                                   uint32_t poolKind, GpuTexture** out) {
  // As in the other create calls, the result is set to null before any check, so a caller who
  // ignores an error finds null and not an old pointer.
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  if (CheckTexture(w, h, usage, format, poolKind) != GPU_OK) return GPUERR_INVALIDCALL;
  GpuTexture* t = new GpuTexture(this, w, h, levelCount, usage, format, poolKind);
  // The texture is complete with all its levels before the backend sees it.
  backend_->MakeTexture(t);
  *out = t;
  return GPU_OK;
}

// Cube faces are read by sampling only: a cube is never a render target.
GpuResult GpuDevice::CreateCubeTexture(uint32_t edge, uint32_t levelCount, uint32_t usage, uint32_t format,
                                       uint32_t poolKind, GpuCubeTexture** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  if ((usage & USAGE_RENDERTARGET) || CheckTexture(edge, edge, usage, format, poolKind) != GPU_OK)
    return GPUERR_INVALIDCALL;
  GpuCubeTexture* t = new GpuCubeTexture(this, edge, levelCount, usage, format, poolKind);
  backend_->MakeTexture(t);
  *out = t;
  return GPU_OK;
}

GpuResult GpuDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t poolKind,
                                        GpuVertexBuffer** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  // Buffers, unlike textures and surfaces, are not announced to the backend when made; it meets
  // them through the state given to Draw.
  if (length == 0) return GPUERR_INVALIDCALL;
  *out = new GpuVertexBuffer(this, length, usage, fvf, poolKind);
  return GPU_OK;
}

GpuResult GpuDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t poolKind,
                                       GpuIndexBuffer** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return GPUERR_INVALIDCALL;
  *out = new GpuIndexBuffer(this, length, usage, format, poolKind);
  return GPU_OK;
}

static int IsDepthFormat(uint32_t f) {
  return f == FMT_D16 || f == FMT_D16_LOCKABLE || f == FMT_D24X8 || f == FMT_D24S8 || f == FMT_D24X4S4 ||
         f == FMT_D32;
}

GpuResult GpuDevice::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t format, uint32_t, int lockable,
                                        GpuSurface** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  if (w == 0 || h == 0 || (format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8 && format != FMT_R5G6B5))
    return GPUERR_INVALIDCALL;
  GpuSurfaceDesc d{format, RTYPE_SURFACE, USAGE_RENDERTARGET, POOL_DEFAULT,
                   (uint32_t)(GpuFormatPitch(format, w) * h), 0, w, h};
  // Made in the default pool and reported to the device, so it must be released before Reset will
  // succeed.
  GpuSurface* s = new GpuSurface(this, SURFACE_RENDERTARGET, d, nullptr, 0);
  s->lockable = lockable != 0;
  backend_->MakeSurface(s);
  *out = s;
  return GPU_OK;
}

GpuResult GpuDevice::CreateDepthStencilSurface(uint32_t w, uint32_t h, uint32_t format, uint32_t,
                                               GpuSurface** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = nullptr;
  if (w == 0 || h == 0 || !IsDepthFormat(format)) return GPUERR_INVALIDCALL;
  GpuSurfaceDesc d{format, RTYPE_SURFACE, USAGE_DEPTHSTENCIL, POOL_DEFAULT,
                   (uint32_t)(GpuFormatPitch(format, w) * h), 0, w, h};
  GpuSurface* s = new GpuSurface(this, SURFACE_DEPTH, d, nullptr, 0);
  backend_->MakeSurface(s);
  *out = s;
  return GPU_OK;
}

GpuResult GpuDevice::GetBackBuffer(uint32_t index, uint32_t, GpuSurface** out) {
  if (!out || index != 0 || !backBuffer_) return GPUERR_INVALIDCALL;
  // The caller owns this reference and must release it before a reset: Reset refuses while the
  // back buffer has more than one.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return GPU_OK;
}

GpuResult GpuDevice::GetRenderTarget(GpuSurface** out) {
  if (!out || !state.renderTarget) return GPUERR_INVALIDCALL;
  state.renderTarget->AddRef();
  *out = state.renderTarget;
  return GPU_OK;
}

GpuResult GpuDevice::GetDepthStencilSurface(GpuSurface** out) {
  if (!out) return GPUERR_INVALIDCALL;
  *out = state.depthSurface;
  // Having no depth surface is a normal state. It gives its own error, with the result already
  // null.
  if (!*out) return GPUERR_NOTAVAILABLE;
  (*out)->AddRef();
  return GPU_OK;
}

// The two nulls differ: a null target keeps the current one, while a null depth removes the depth
// surface.
GpuResult GpuDevice::SetRenderTarget(GpuSurface* target, GpuSurface* depth) {
  GpuSurface* t = target ? target : state.renderTarget;
  if (!t || !(t->desc.Usage & USAGE_RENDERTARGET)) return GPUERR_INVALIDCALL;
  // The depth surface may be larger than the target but not smaller on either side: 512 x 512 is
  // refused for a target of 1024 x 512.
  if (depth && (!(depth->desc.Usage & USAGE_DEPTHSTENCIL) || depth->desc.Width < t->desc.Width ||
                depth->desc.Height < t->desc.Height))
    return GPUERR_INVALIDCALL;
  state.renderTarget = t;
  state.depthSurface = depth;
  state.viewport = GpuViewport{0, 0, t->desc.Width, t->desc.Height, 0.0f, 1.0f};
  return GPU_OK;
}

GpuResult GpuDevice::SetStreamSource(uint32_t stream, GpuVertexBuffer* vb, uint32_t stride) {
  if (stream != 0) return GPUERR_INVALIDCALL;
  state.stream = vb;
  // A stride of 0 is allowed; StreamStride then works it out from the vertex format when drawing.
  state.streamStride = stride;
  counts.setStreamSource++;
  return GPU_OK;
}

GpuResult GpuDevice::SetIndices(GpuIndexBuffer* ib, uint32_t baseVertexIndex) {
  state.indices = ib;
  state.baseVertexIndex = baseVertexIndex;
  counts.setIndices++;
  return GPU_OK;
}

// Neither array comes with a length, so each is copied up to and including its end mark, and the
// caller must supply that mark. Null code leaves the code list empty.
GpuResult GpuDevice::CreateVertexShader(const uint32_t* declaration, const uint32_t* code, uint32_t* handle,
                                        uint32_t) {
  if (!declaration || !handle) return GPUERR_INVALIDCALL;
  GpuVertexShader* s = new GpuVertexShader;
  for (const uint32_t* t = declaration;; t++) {
    s->declaration.push_back(*t);
    if (*t == 0xFFFFFFFF) break;
  }
  if (code)
    for (const uint32_t* t = code;; t++) {
      s->code.push_back(*t);
      if (*t == SHADER_END_TOKEN) break;
    }
  // Serials go on counting and are not given back on failure or deletion. Handles are reused, so
  // only the serial tells a new shader from an old one in the same slot.
  s->serial = nextShaderSerial_++;
  if (!ValidShaderTokens(s->code) || backend_->MakeVertexShader(*s) != 0) {
    delete s;
    return GPUERR_INVALIDCALL;
  }
  // The first free slot is taken, so the list grows only when all are in use. The handle is the
  // slot plus one, shifted up with the low bit set: slot 0 gives 3 and slot 4 gives 11. An odd
  // value means a shader, an even one a vertex format.
  size_t i = 0;
  while (i < shaders_.size() && shaders_[i]) i++;
  if (i == shaders_.size()) shaders_.push_back(nullptr);
  shaders_[i] = s;
  *handle = (uint32_t)(((i + 1) << 1) | 1);
  return GPU_OK;
}

GpuResult GpuDevice::DeleteVertexShader(uint32_t handle) {
  // Undoes the handle: 11 >> 1 is 5, less one is slot 4. For handle 1 the subtraction wraps to
  // 4294967295, which the range test then refuses.
  size_t i = (handle >> 1) - 1;
  if (!(handle & 1) || i >= shaders_.size() || !shaders_[i]) return GPUERR_INVALIDCALL;
  backend_->FreeVertexShader(*shaders_[i]);
  delete shaders_[i];
  shaders_[i] = nullptr;
  // The current shader's record has just been deleted, so the state must stop pointing at it.
  if (state.vertexShader == handle) {
    state.vertexShader = 0;
    state.shader = nullptr;
  }
  return GPU_OK;
}

const GpuVertexShader* GpuDevice::FindVertexShader(uint32_t handle) const {
  size_t i = (handle >> 1) - 1;
  if (!(handle & 1) || i >= shaders_.size()) return nullptr;
  return shaders_[i];
}

GpuResult GpuDevice::SetVertexShader(uint32_t handle) {
  // An even handle is a vertex format and is stored unchecked, with no shader. An odd one must
  // name a living shader.
  if ((handle & 1) && !FindVertexShader(handle)) return GPUERR_INVALIDCALL;
  state.vertexShader = handle;
  state.shader = handle & 1 ? FindVertexShader(handle) : nullptr;
  counts.setVertexShader++;
  return GPU_OK;
}

GpuResult GpuDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
  // There are 96 registers of 16 bytes. Testing count against 96 - reg cannot wrap once reg is
  // known to be below 96: from register 90, 6 fit and 7 are refused.
  if (!data || reg >= 96 || count > 96 - reg) return GPUERR_INVALIDCALL;
  memcpy(state.constants[reg], data, count * 16);
  counts.setConstants++;
  return GPU_OK;
}

GpuResult GpuDevice::GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) const {
  if (!data || reg >= 96 || count > 96 - reg) return GPUERR_INVALIDCALL;
  memcpy(data, state.constants[reg], count * 16);
  return GPU_OK;
}

// Counts are formed in 64 bits: no primitive count wraps to a small one.
static uint64_t IndexCount(uint32_t type, uint32_t prims) {
  const uint64_t p = prims;
  // Ten triangles take 30 vertices as a list but 12 as a strip or fan. In 32 bits 1431655766
  // triangles would wrap to 2. An unknown type gives 0, which the draw calls refuse.
  switch (type) {
    case PT_POINTLIST: return p;
    case PT_LINELIST: return p * 2;
    case PT_LINESTRIP: return p + 1;
    case PT_TRIANGLELIST: return p * 3;
    case PT_TRIANGLESTRIP: case PT_TRIANGLEFAN: return p + 2;
    default: return 0;
  }
}

// Whether items of itemSize bytes fit in length bytes, with no product that can wrap.
static bool Fits(uint64_t items, uint32_t itemSize, uint32_t length) {
  // Dividing rounds down, so a partial item at the end does not count: 100 bytes hold 3 items of
  // 32. The test for 0 comes first to keep the division valid.
  return itemSize != 0 && items <= length / itemSize;
}

static uint32_t StreamStride(const GpuDeviceState& st) {
  if (st.streamStride) return st.streamStride;
  // A shader handle is no vertex format and must not be read as one, so 0 is passed in its place.
  return (uint32_t)GpuVertexSize(st.vertexShader & 1 ? 0 : st.vertexShader);
}

// The caller must have checked that drawLog is set. Indexed draws are logged with minIndex, before
// the base vertex is added, while the backend gets the absolute number.
void GpuDevice::LogDraw(uint32_t type, uint32_t first, uint32_t count, uint32_t startIndex, uint32_t primitives) {
  const uint32_t* rs = state.renderStates;
  drawLog->push_back(GpuDrawRecord{type, first, count, startIndex, primitives, state.vertexShader,
                                   {state.textures[0], state.textures[1]}, rs[RS_SRCBLEND], rs[RS_DESTBLEND],
                                   rs[RS_ZFUNC], rs[RS_ALPHABLENDENABLE], rs[RS_FOGCOLOR], rs[RS_FOGENABLE],
                                   rs[RS_SPECULARENABLE],
                                   {state.stageStates[0][TSS_COLOROP], state.stageStates[1][TSS_COLOROP]}});
}

GpuResult GpuDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                          uint32_t startIndex, uint32_t primCount) {
  const uint64_t count = IndexCount(type, primCount);
  if (!state.stream || !state.indices || count == 0 || !state.inScene) return GPUERR_INVALIDCALL;
  const uint32_t indexSize = state.indices->format == FMT_INDEX32 ? 4 : 2;
  const uint32_t stride = StreamStride(state);
  // Every sum is formed in 64 bits, where none can wrap.
  const uint64_t firstVertex = (uint64_t)state.baseVertexIndex + minIndex;
  const uint64_t endIndex = (uint64_t)minIndex + numVertices;
  // This has to come before the loop below, which reads the index memory. It also keeps the vertex
  // and index counts within the buffers' 32-bit lengths, so the casts in the Draw call lose
  // nothing. With base 100, minimum 10 and 20 vertices, the stream must hold 130.
  if (!Fits(startIndex + count, indexSize, state.indices->length) ||
      !Fits(firstVertex + numVertices, stride, state.stream->length))
    return GPUERR_INVALIDCALL;
  // Every index must name a vertex inside the declared range.
  const uint8_t* idx = state.indices->data.data() + (size_t)startIndex * indexSize;
  for (uint64_t i = 0; i < count; i++) {
    uint32_t v = indexSize == 2 ? ((const uint16_t*)idx)[i] : ((const uint32_t*)idx)[i];
    // The indices are compared before the base vertex is added: minimum 10 with 20 vertices allows
    // 10 to 29. One bad index refuses the whole draw, before it is counted or logged.
    if (v < minIndex || v >= endIndex) return GPUERR_INVALIDCALL;
  }
  counts.draws++;
  counts.primitives += primCount;
  if (drawLog) LogDraw(type, minIndex, numVertices, startIndex, primCount);
  if (!needsReset_)
    backend_->Draw(state, type, (uint32_t)firstVertex, numVertices, startIndex, (uint32_t)count);
  return GPU_OK;
}

GpuResult GpuDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount) {
  const uint64_t count = IndexCount(type, primCount);
  const uint32_t stride = StreamStride(state);
  if (!state.stream || count == 0 || !state.inScene || !Fits(startVertex + count, stride, state.stream->length))
    return GPUERR_INVALIDCALL;
  counts.draws++;
  counts.primitives += primCount;
  if (drawLog) LogDraw(type, startVertex, (uint32_t)count, 0xFFFFFFFF, primCount);
  // There are no indices, so 0xFFFFFFFF stands in for the start index, as in the log, and the
  // vertex count is given for both counts.
  if (!needsReset_) backend_->Draw(state, type, startVertex, (uint32_t)count, 0xFFFFFFFF, (uint32_t)count);
  return GPU_OK;
}
