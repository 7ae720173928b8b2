// The OpenGL 3.3 core backend. Every colour surface (the back buffer too) is
// a texture drawn through one framebuffer object with the top row first;
// programs come from the GLSL generator, one per state combination.
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gl_functions.h"
#include "platform/gpu_device_gl.h"
#include "platform/gpu_device_glsl.h"
#include "platform/platform_log.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// Turns device state and draw calls into GL calls, leaving out those that would repeat what GL
// already holds. A draw attaches its targets, applies the fixed state, finds or builds a program,
// sends uniforms, then binds textures and vertex data, uploading what has changed on the way.
// These steps share caches of GL's state, such as the attached surfaces, bound names and last
// program, so code that changes GL directly must also reset the matching cache. The backend needs
// a successful Open before it can make GL objects. The factories at the end pair it with a
// headless or a window context.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace {

// GL deletes each type of object with a different call, and backendHandle carries no type. The
// kind tells FreeObject which call to use.
enum HandleKind { HANDLE_TEXTURE, HANDLE_RENDERBUFFER, HANDLE_BUFFER };
struct GlHandle {
  HandleKind kind;
  GLuint name;
};

// The values a program was last given, so unchanged ones are not sent again.
struct GlUniforms {
  GpuMatrix worldViewProjection, worldView;
  float viewport[4], fog[4], textureFactor[4], fogColour[4];
  int alphaRef;
};

// Uniform values belong to a program in GL and survive a switch to another, so the last values
// sent are kept per program. The two sent flags are false until the first upload, when the stored
// copies don't yet describe GL. A program of 0 marks a combination that failed to build.
struct GlProgram {
  GLuint program;
  GLint worldViewProjection, worldView, viewport, fog, textureFactor, fogColour, alphaRef, constants;
  GlUniforms last;
  bool sent;
  bool constantsSent;
  float lastConstants[96][4];
};

struct KeyHash {
  size_t operator()(const std::string& s) const { return std::hash<std::string>()(s); }
};

struct GlFormat {
  GLenum internal, format, type;
  bool opaque;  // alpha reads as one
  bool compressed;
};

// internal is how GL stores the texels; format and type describe the bytes in memory. BGRA with
// 8_8_8_8_REV reads a texel as one 32-bit number with alpha in the top byte, so 0xFF0000FF is
// opaque blue. Opaque formats may hold anything in their unused bits, so MakeTexture forces their
// alpha to one. The compressed calls use internal alone, which is why the other two are 0 there.
GlFormat FormatFor(uint32_t f) {
  switch (f) {
    case FMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, false};
    case FMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true, false};
    case FMT_X1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, false};
    case FMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false};
    case FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false};
    case FMT_DXT1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, false, true};
    case FMT_DXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, false, true};
    case FMT_DXT5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, false, true};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, false};  // X8R8G8B8
  }
}

GLenum CompareFor(uint32_t f) {
  // The state's value is the index, so the order matters: 4 gives GL_LEQUAL. Zero and values above
  // 8 let every pixel pass.
  static const GLenum map[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f <= 8 ? map[f] : GL_ALWAYS;
}

GLenum BlendFor(uint32_t b) {
  switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    // The BOTH modes set both factors at once. This gives the source factor; ApplyFixedState then
    // overrides the destination.
    case BLEND_SRCALPHA: case BLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: case BLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum StencilOpFor(uint32_t op) {
  // GL_INCR and GL_DECR stop at the ends of the range, while the WRAP pair rolls over: an 8-bit
  // 255 stays 255 with entry 4 and becomes 0 with entry 7.
  static const GLenum map[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return op <= 8 ? map[op] : GL_KEEP;
}

GLenum PrimitiveFor(uint32_t type) {
  switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

GLint WrapFor(uint32_t a) {
  switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Undoes FloatBits for states that keep a float in a 32-bit slot. Copying the bytes avoids the
// undefined behaviour of a pointer cast.
float FloatOf(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// Unpacks to red, green, blue, alpha from 0 to 1: 0x80FF0000 becomes 1, 0, 0 and 128 / 255, about
// 0.5.
void ColourOf(uint32_t argb, float* out) {
  out[0] = ((argb >> 16) & 255) / 255.0f;
  out[1] = ((argb >> 8) & 255) / 255.0f;
  out[2] = (argb & 255) / 255.0f;
  out[3] = (argb >> 24) / 255.0f;
}

// Row-vector matrices go up as they are: GLSL's column-major reading makes
// "matrix * vector" the row-vector product.
void Multiply(const GpuMatrix& a, const GpuMatrix& b, GpuMatrix* out) {
  // out must not be a or b, since its elements are written while theirs are still being read.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      out->m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

// Returns 0 on failure, a name GL never gives a shader, and logs the start of the driver's
// message. On success the caller owns the shader and must delete it.
GLuint Compile(GLenum kind, const std::string& text) {
  GLuint s = Gl.CreateShader(kind);
  const char* src = text.c_str();
  Gl.ShaderSource(s, 1, &src, nullptr);
  Gl.CompileShader(s);
  GLint ok = 0;
  Gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    Gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
    PlatformLogF("shader compile failed : %.100s", log);
    Gl.DeleteShader(s);
    return 0;
  }
  return s;
}

class GlBackend : public GpuBackend {
 public:
  explicit GlBackend(GlContext* context) : context_(context) {}
  // GL objects go before the context, as deleting them needs it current. A backend that never
  // became ready skips those calls, because the GL functions may not have been loaded.
  ~GlBackend() override {
    if (!ready_) {
      delete context_;
      return;
    }
    for (auto& p : programs_) Gl.DeleteProgram(p.second.program);
    Gl.DeleteSamplers(8, samplers_);
    Gl.DeleteTextures(1, &white_);
    Gl.DeleteFramebuffers(1, &fbo_);
    Gl.DeleteVertexArrays(1, &vao_);
    delete context_;
  }

  int Open(const GpuPresentParameters& params) override {
    // The context is opened on each call, even when the backend is ready, so a second Open can
    // renew it. The GL objects below are made only once.
    if (context_->Open(params) != 0) return -1;
    if (ready_) return 0;
    // The loader takes a plain function, so this lambda can't capture the backend and finds it
    // through current_. MakeGlBackend has to set that before Open runs.
    if (!LoadGlFunctions([](const char* n) { return current_->context_->GetProc(n); })) return -1;
    renderer_ = (const char*)Gl.GetString(GL_RENDERER);
    Gl.GenVertexArrays(1, &vao_);
    // A core profile can't draw without a vertex array object. This one stays bound, and
    // BindStream changes its layout in place.
    Gl.BindVertexArray(vao_);
    Gl.GenFramebuffers(1, &fbo_);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    Gl.GenSamplers(8, samplers_);
    Gl.GenTextures(1, &white_);
    Gl.BindTexture(GL_TEXTURE_2D, white_);
    // Stands in where a stage has no texture: sampling it gives one in every channel, so
    // modulating by it changes nothing.
    uint32_t one = 0xFFFFFFFF;
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &one);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows are packed without padding. With GL's default alignment of 4, a 16-bit row 3 pixels
    // wide would be read as 8 bytes instead of 6, and later rows would be skewed.
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);  // cube edges filter across faces, as the other devices do
    ready_ = true;
    return 0;
  }

  const char* RendererName() override { return renderer_.c_str(); }
  int WindowLost(const GpuPresentParameters& params) override { return context_->WindowLost(params); }

  // A cube's faces go to GL's faces in the same order; both take a face's
  // first row as its top (t = 0), so the pixels go up as stored.
  static GLenum TargetOf(const GpuTexture* t) { return t->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
  static GLenum ImageTarget(const GpuTexture* t, uint32_t face) {
    // GL numbers the six face targets consecutively from positive X, so face 3 is negative Y.
    return t->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
  }

  // Creates the storage for each face and level, but leaves the upload of uncompressed pixels to
  // the first draw that uses the texture, through dirtyLevels.
  void MakeTexture(GpuTexture* t) override {
    GlHandle* h = new GlHandle{HANDLE_TEXTURE, 0};
    Gl.GenTextures(1, &h->name);
    GLenum target = TargetOf(t);
    Gl.BindTexture(target, h->name);
    GlFormat f = FormatFor(t->format);
    for (uint32_t face = 0; face < t->faces; face++)
      for (uint32_t i = 0; i < t->levelCount; i++) {
        // Levels lie face by face: with 3 levels, level 1 of face 2 is slot 2 * 3 + 1 = 7.
        uint32_t slot = face * t->levelCount + i;
        const GpuSurfaceDesc& d = t->levels[slot]->desc;
        if (f.compressed)
          Gl.CompressedTexImage2D(ImageTarget(t, face), i, f.internal, d.Width, d.Height, 0,
                                  (GLsizei)t->pixels[slot].size(), t->pixels[slot].data());
        else
          Gl.TexImage2D(ImageTarget(t, face), i, f.internal, d.Width, d.Height, 0, f.format, f.type, nullptr);
      }
    // GL expects a chain down to 1x1 unless told where it ends; without this, a shorter chain
    // would be incomplete under mipmap filters.
    Gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, (GLint)t->levelCount - 1);
    if (f.opaque) Gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    Gl.BindTexture(target, 0);
    t->backendHandle = h;
    // One bit per level: 3 levels give 7. A render target starts with none, so that its stored
    // pixels aren't uploaded over what is drawn into it.
    t->dirtyLevels = t->usage & USAGE_RENDERTARGET ? 0 : (1u << t->levelCount) - 1;
    // The binding on the active unit was changed directly, so its cache entry is set to a value
    // that matches no texture and the next draw binds again.
    boundTextures_[activeUnit_] = (GLuint)-1;
  }

  void MakeSurface(GpuSurface* s) override {
    GlHandle* h;
    if (s->desc.Usage & USAGE_DEPTHSTENCIL) {
      h = new GlHandle{HANDLE_RENDERBUFFER, 0};
      Gl.GenRenderbuffers(1, &h->name);
      Gl.BindRenderbuffer(GL_RENDERBUFFER, h->name);
      // The two formats that get stencil storage here must be the same two that AttachTarget
      // attaches with stencil.
      GLenum internal = s->desc.Format == FMT_D16 || s->desc.Format == FMT_D16_LOCKABLE ? GL_DEPTH_COMPONENT16
                        : s->desc.Format == FMT_D32                                     ? GL_DEPTH_COMPONENT32
                        : s->desc.Format == FMT_D24S8 || s->desc.Format == FMT_D24X4S4  ? GL_DEPTH24_STENCIL8
                                                                                        : GL_DEPTH_COMPONENT24;
      Gl.RenderbufferStorage(GL_RENDERBUFFER, internal, s->desc.Width, s->desc.Height);
    } else {
      h = new GlHandle{HANDLE_TEXTURE, 0};
      Gl.GenTextures(1, &h->name);
      Gl.BindTexture(GL_TEXTURE_2D, h->name);
      // Colour surfaces are stored as RGBA8 whatever their declared format; ReadSurface and
      // WriteSurface convert R5G6B5 to and from it.
      Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->desc.Width, s->desc.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
      Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      boundTextures_[activeUnit_] = (GLuint)-1;
    }
    s->backendHandle = h;
  }

  // An object without a handle has nothing in GL and is left alone. Otherwise the caches that hold
  // addresses or names are dropped too, because a new object could get the same address or name
  // and a false match would skip a bind it needs.
  void FreeObject(GpuObject* o) override {
    GlHandle* h = (GlHandle*)o->backendHandle;
    if (!h) return;
    if (h->kind == HANDLE_TEXTURE) Gl.DeleteTextures(1, &h->name);
    if (h->kind == HANDLE_RENDERBUFFER) Gl.DeleteRenderbuffers(1, &h->name);
    if (h->kind == HANDLE_BUFFER) Gl.DeleteBuffers(1, &h->name);
    delete h;
    o->backendHandle = nullptr;
    attachedColour_ = attachedDepth_ = nullptr;  // names may be reused
    for (GLuint& b : boundTextures_) b = (GLuint)-1;
    lastStream_ = nullptr;
  }

  void ReadSurface(GpuSurface* s, uint8_t* pixels, int pitch) override {
    // Attaching without depth changes the cached pair, so the next draw with a depth surface
    // attaches it again. Rows are already stored top first and need no flip.
    AttachTarget(s, nullptr);
    uint32_t w = s->desc.Width, h = s->desc.Height;
    std::vector<uint8_t> bgra((size_t)w * h * 4);
    Gl.ReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    for (uint32_t y = 0; y < h; y++) {
      const uint8_t* src = &bgra[(size_t)y * w * 4];
      uint8_t* dst = pixels + (size_t)y * pitch;
      if (s->desc.Format == FMT_R5G6B5) {
        for (uint32_t x = 0; x < w; x++) {
          // Keeps the top 5, 6 and 5 bits. WriteSurface shifts the same bits up, so a value
          // survives the round trip: blue 31 is stored as 248, and 248 >> 3 is 31 again.
          uint16_t v = (uint16_t)((src[x * 4 + 2] >> 3) << 11 | (src[x * 4 + 1] >> 2) << 5 | src[x * 4] >> 3);
          memcpy(dst + x * 2, &v, 2);
        }
      } else {
        memcpy(dst, src, (size_t)w * 4);
      }
    }
  }

  void WriteSurface(GpuSurface* s, const uint8_t* pixels, int pitch) override {
    GlHandle* h = (GlHandle*)s->backendHandle;
    // Depth renderbuffers and surfaces without a handle of their own are ignored; only a texture
    // can take these pixels.
    if (!h || h->kind != HANDLE_TEXTURE) return;
    uint32_t w = s->desc.Width, ht = s->desc.Height;
    std::vector<uint8_t> bgra((size_t)w * ht * 4);
    for (uint32_t y = 0; y < ht; y++) {
      const uint8_t* src = pixels + (size_t)y * pitch;
      uint8_t* dst = &bgra[(size_t)y * w * 4];
      if (s->desc.Format == FMT_R5G6B5) {
        for (uint32_t x = 0; x < w; x++) {
          uint16_t v;
          memcpy(&v, src + x * 2, 2);
          dst[x * 4] = (uint8_t)((v & 31) << 3);
          dst[x * 4 + 1] = (uint8_t)(((v >> 5) & 63) << 2);
          dst[x * 4 + 2] = (uint8_t)((v >> 11) << 3);
          dst[x * 4 + 3] = 255;
        }
      } else {
        memcpy(dst, src, (size_t)w * 4);
      }
    }
    // Binding through unit 0's cache lets the next BindTextures see that the unit now holds
    // another texture.
    BindUnitTexture(0, h->name);
    Gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, ht, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
  }

  void Clear(const GpuDeviceState& st, uint32_t flags, uint32_t colour, float z, uint32_t stencil) override {
    AttachTarget(st.renderTarget, st.depthSurface);
    const GpuViewport& v = st.viewport;
    // GL's clear ignores the viewport but obeys the scissor, so the scissor limits it to the
    // viewport rectangle.
    Gl.Enable(GL_SCISSOR_TEST);
    Gl.Scissor(v.X, v.Y, v.Width, v.Height);
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET) {
      float c[4];
      ColourOf(colour, c);
      Gl.ClearColor(c[0], c[1], c[2], c[3]);
      // Clears also obey the write masks, so each is opened before its buffer is cleared; a mask
      // left by the last draw could block it.
      Gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & CLEAR_ZBUFFER) && st.depthSurface) {
      Gl.ClearDepth(z);
      Gl.DepthMask(GL_TRUE);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & CLEAR_STENCIL) && st.depthSurface) {
      Gl.ClearStencil((GLint)stencil);
      Gl.StencilMask(0xFFFFFFFF);
      mask |= GL_STENCIL_BUFFER_BIT;
    }
    Gl.Clear(mask);
    Gl.Disable(GL_SCISSOR_TEST);
    // The masks no longer match the snapshot, so the next draw must apply the whole fixed state,
    // even if the render states haven't changed.
    fixedApplied_ = false;
  }

  // The order of the steps matters. AttachTarget sets hasDepth_, which ApplyFixedState reads, and
  // ProgramFor sets lastKey_, which BindTextures reads. If the program can't be built, the draw is
  // dropped.
  void Draw(const GpuDeviceState& st, uint32_t type, uint32_t firstVertex, uint32_t vertexCount, uint32_t startIndex,
            uint32_t indexCount) override {
    AttachTarget(st.renderTarget, st.depthSurface);
    ApplyFixedState(st);
    GlProgram* p = ProgramFor(st);
    if (!p) return;
    SetUniforms(st, *p);
    BindTextures(st, p);
    BindStream(st, firstVertex, vertexCount);
    // This start index marks a draw without indices; indexCount is then the number of vertices to
    // draw, while vertexCount only sizes the upload.
    if (startIndex == 0xFFFFFFFF) {
      Gl.DrawArrays(PrimitiveFor(type), firstVertex, indexCount);
      return;
    }
    bool wide = st.indices->format == FMT_INDEX32;
    // Upload works in bytes: 12 16-bit indices from index 6 cover bytes 12 to 36. GL adds
    // baseVertexIndex to each index, but BindStream doesn't, so firstVertex must already include
    // it.
    Upload(st.indices, GL_ELEMENT_ARRAY_BUFFER, startIndex * (wide ? 4 : 2), (startIndex + indexCount) * (wide ? 4 : 2));
    Gl.DrawElementsBaseVertex(PrimitiveFor(type), indexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              (const void*)(uintptr_t)(startIndex * (wide ? 4 : 2)), st.baseVertexIndex);
  }

  int Present() override {
    if (!ready_) return 0;
    if (presentSurface_) {
      // The depth surface may stay attached: only colour is shown. Taking it
      // off made the next frame's first draw attach it again.
      if (attachedColour_ != presentSurface_) AttachTarget(presentSurface_, nullptr);
      // The framebuffer is bound for reading before Show, and bound again for both uses after it,
      // because AttachTarget returns early for unchanged surfaces and wouldn't restore a binding
      // that Show had changed.
      Gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
      context_->Show((int)presentSurface_->desc.Width, (int)presentSurface_->desc.Height);
      Gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    }
    return 0;
  }

  // The fence is GL's sync pointer carried as an integer. Zero means there is none, and the two
  // calls below accept it.
  uint64_t InsertFence() override {
    if (!ready_) return 0;
    return (uint64_t)(uintptr_t)Gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }

  int WaitFence(uint64_t fence) override {
    if (!ready_ || !fence) return 1;
    // Waits up to 1,000,000,000 nanoseconds, one second. The flush bit sends pending commands
    // first; otherwise the fence might never reach the GPU. A timeout or an error gives 0.
    GLenum r = Gl.ClientWaitSync((GLsync)(uintptr_t)fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
  }

  void DeleteFence(uint64_t fence) override {
    if (ready_ && fence) Gl.DeleteSync((GLsync)(uintptr_t)fence);
  }

  // Compiles only to learn whether the shader is valid and throws the result away; ProgramFor
  // compiles it again for each state combination. Before Open there is nothing to test with, so it
  // is accepted.
  int MakeVertexShader(const GpuVertexShader& shader) override {
    if (!ready_) return 0;
    GlslKey key;
    memset(&key, 0, sizeof key);
    GLuint vs = Compile(GL_VERTEX_SHADER, ShaderVertexText(key, shader));
    if (!vs) return -1;
    Gl.DeleteShader(vs);
    return 0;
  }

  // One shader can be in many programs, one per state combination, so the map is searched for keys
  // with its serial, each copied out of the string's bytes first.
  void FreeVertexShader(const GpuVertexShader& shader) override {
    for (auto it = programs_.begin(); it != programs_.end();) {
      GlslKey key;
      memcpy(&key, it->first.data(), sizeof key);
      if (KeyShaderSerial(key) != shader.serial) {
        ++it;
        continue;
      }
      // lastProgram_ points into the map, so it must be dropped before the entry is erased.
      if (&it->second == lastProgram_) lastProgram_ = nullptr;
      if (usedProgram_ == it->second.program) {
        // GL keeps a program alive while it is in use. Releasing it first lets the delete take
        // effect, and clearing usedProgram_ keeps a reused name from passing as already bound.
        Gl.UseProgram(0);
        usedProgram_ = 0;
      }
      if (it->second.program) Gl.DeleteProgram(it->second.program);
      it = programs_.erase(it);
    }
  }

  static GlBackend* current_;
  GpuSurface* presentSurface_ = nullptr;

 private:
  // Puts a colour and a depth surface on the shared framebuffer, doing nothing if the same pair is
  // there already. It also remembers the back buffer for Present, before the early return, so this
  // is noted even when nothing is attached.
  void AttachTarget(GpuSurface* colour, GpuSurface* depth) {
    if (colour && colour->kind == SURFACE_BACKBUFFER) presentSurface_ = colour;
    if (colour == attachedColour_ && depth == attachedDepth_) return;
    Gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    GLuint name = 0;
    int level = 0;
    if (colour) {
      // A surface that is a level of a texture has its pixels in the texture's GL object, so it
      // uses that handle and its own level number.
      GlHandle* h = (GlHandle*)(colour->texture ? colour->texture->backendHandle : colour->backendHandle);
      if (h) name = h->name;
      level = colour->texture ? colour->level : 0;
    }
    Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level);
    GLuint depthName = depth && depth->backendHandle ? ((GlHandle*)depth->backendHandle)->name : 0;
    bool stencil = depth && (depth->desc.Format == FMT_D24S8 || depth->desc.Format == FMT_D24X4S4);
    // The combined attachment point clears depth and stencil together. Without this, going from a
    // stencil format to a depth-only one would leave the old buffer attached as stencil.
    Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_RENDERBUFFER, depthName);
    attachedColour_ = colour;
    attachedDepth_ = depth;
    hasDepth_ = depthName != 0;
    // Whether depth and stencil tests are enabled depends on hasDepth_, which the snapshot doesn't
    // hold, so a new attachment forces the state to be applied again.
    fixedApplied_ = false;
  }

  void ApplyFixedState(const GpuDeviceState& st) {
    const uint32_t* rs = st.renderStates;
    const GpuViewport& v = st.viewport;
    // Cheap redundancy check on the states that matter to GL.
    uint32_t snapshot[] = {rs[RS_ZENABLE], rs[RS_ZFUNC], rs[RS_ZWRITEENABLE], rs[RS_CULLMODE], rs[RS_FILLMODE],
                           rs[RS_ALPHABLENDENABLE], rs[RS_SRCBLEND], rs[RS_DESTBLEND], rs[RS_BLENDOP],
                           rs[RS_COLORWRITEENABLE], rs[RS_STENCILENABLE], rs[RS_STENCILFUNC], rs[RS_STENCILREF],
                           rs[RS_STENCILMASK], rs[RS_STENCILWRITEMASK], rs[RS_STENCILFAIL], rs[RS_STENCILZFAIL],
                           rs[RS_STENCILPASS], rs[RS_ZBIAS], v.X, v.Y, v.Width, v.Height, 0, 0};
    // The depth range is floating point, so its bits are copied into the last two slots. A state
    // added to the list must also move these indices and enlarge fixed_.
    memcpy(&snapshot[23], &v.MinZ, 4);
    memcpy(&snapshot[24], &v.MaxZ, 4);
    if (fixedApplied_ && memcmp(snapshot, fixed_, sizeof snapshot) == 0) return;
    memcpy(fixed_, snapshot, sizeof snapshot);
    fixedApplied_ = true;
    Gl.Viewport(v.X, v.Y, v.Width, v.Height);
    Gl.DepthRange(v.MinZ, v.MaxZ);
    if (rs[RS_ZENABLE] && hasDepth_) {
      Gl.Enable(GL_DEPTH_TEST);
      Gl.DepthFunc(CompareFor(rs[RS_ZFUNC]));
    } else {
      Gl.Disable(GL_DEPTH_TEST);
    }
    Gl.DepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Our window coordinates run down the rows like the screen's, so the
    // screen's clockwise is GL's counter-clockwise: culling counter-clockwise
    // triangles culls GL's back faces.
    Gl.FrontFace(GL_CCW);
    if (rs[RS_CULLMODE] == CULL_CCW) {
      Gl.Enable(GL_CULL_FACE);
      Gl.CullFace(GL_BACK);
    } else if (rs[RS_CULLMODE] == CULL_CW) {
      Gl.Enable(GL_CULL_FACE);
      Gl.CullFace(GL_FRONT);
    } else {
      Gl.Disable(GL_CULL_FACE);
    }
    Gl.PolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT       ? GL_POINT
                                      : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                                                          : GL_FILL);
    if (rs[RS_ALPHABLENDENABLE]) {
      Gl.Enable(GL_BLEND);
      GLenum src = BlendFor(rs[RS_SRCBLEND]), dst = BlendFor(rs[RS_DESTBLEND]);
      // The source factor alone decides here, whatever RS_DESTBLEND says: BLEND_BOTHSRCALPHA
      // blends as source alpha over one minus source alpha.
      if (rs[RS_SRCBLEND] == BLEND_BOTHSRCALPHA) dst = GL_ONE_MINUS_SRC_ALPHA;
      if (rs[RS_SRCBLEND] == BLEND_BOTHINVSRCALPHA) dst = GL_SRC_ALPHA;
      Gl.BlendFunc(src, dst);
      static const GLenum ops[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
      Gl.BlendEquation(rs[RS_BLENDOP] <= 5 ? ops[rs[RS_BLENDOP]] : GL_FUNC_ADD);
    } else {
      Gl.Disable(GL_BLEND);
    }
    uint32_t cw = rs[RS_COLORWRITEENABLE];
    Gl.ColorMask(cw & 4 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 1 ? GL_TRUE : GL_FALSE,
                 cw & 8 ? GL_TRUE : GL_FALSE);
    if (rs[RS_STENCILENABLE] && hasDepth_) {
      Gl.Enable(GL_STENCIL_TEST);
      Gl.StencilFunc(CompareFor(rs[RS_STENCILFUNC]), (GLint)rs[RS_STENCILREF], rs[RS_STENCILMASK]);
      Gl.StencilOp(StencilOpFor(rs[RS_STENCILFAIL]), StencilOpFor(rs[RS_STENCILZFAIL]),
                   StencilOpFor(rs[RS_STENCILPASS]));
      Gl.StencilMask(rs[RS_STENCILWRITEMASK]);
    } else {
      Gl.Disable(GL_STENCIL_TEST);
    }
    if (rs[RS_ZBIAS]) {
      Gl.Enable(GL_POLYGON_OFFSET_FILL);
      // A larger bias brings a surface nearer: a bias of 2 becomes an offset of -2 units. The
      // slope factor is 0, so the angle of the triangle plays no part.
      Gl.PolygonOffset(0.0f, -(float)rs[RS_ZBIAS]);
    } else {
      Gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
  }

  // Keys are compared and stored as raw bytes, so equal states must give equal bytes, padding
  // included. Most repeated draws stop at the comparison with the last key and never touch the
  // map.
  GlProgram* ProgramFor(const GpuDeviceState& st) {
    GlslKey key = MakeGlslKey(st);
    if (lastProgram_ && memcmp(&key, &lastKey_, sizeof key) == 0) return lastProgram_;
    std::string bytes((const char*)&key, sizeof key);
    auto it = programs_.find(bytes);
    if (it == programs_.end()) {
      GlProgram p{};
      GLuint vs = Compile(GL_VERTEX_SHADER, st.shader ? ShaderVertexText(key, *st.shader) : VertexShaderText(key));
      GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShaderText(key));
      if (vs && fs) {
        p.program = Gl.CreateProgram();
        Gl.AttachShader(p.program, vs);
        Gl.AttachShader(p.program, fs);
        Gl.BindFragDataLocation(p.program, 0, "oColour");
        Gl.LinkProgram(p.program);
        GLint ok = 0;
        Gl.GetProgramiv(p.program, GL_LINK_STATUS, &ok);
        if (!ok) {
          PlatformLogF("shader link failed");
          Gl.DeleteProgram(p.program);
          p.program = 0;
        }
      }
      if (vs) Gl.DeleteShader(vs);
      if (fs) Gl.DeleteShader(fs);
      if (p.program) {
        // Uniform1i acts on the program in use, so it is made current first. The texture units
        // never change, so they are set once here.
        Gl.UseProgram(p.program);
        p.worldViewProjection = Gl.GetUniformLocation(p.program, "uWorldViewProjection");
        p.worldView = Gl.GetUniformLocation(p.program, "uWorldView");
        p.viewport = Gl.GetUniformLocation(p.program, "uViewport");
        p.fog = Gl.GetUniformLocation(p.program, "uFog");
        p.textureFactor = Gl.GetUniformLocation(p.program, "uTextureFactor");
        p.fogColour = Gl.GetUniformLocation(p.program, "uFogColour");
        p.alphaRef = Gl.GetUniformLocation(p.program, "uAlphaRef");
        // Stays -1 for a program without a vertex shader object, which is how SetUniforms knows to
        // skip the constants.
        p.constants = st.shader ? Gl.GetUniformLocation(p.program, "c") : -1;
        for (int i = 0; i < 8; i++)
          Gl.Uniform1i(Gl.GetUniformLocation(p.program, ("uTexture" + std::to_string(i)).c_str()), i);
        usedProgram_ = p.program;
      }
      // Failures are stored as well, with program 0, so a broken combination is compiled and
      // logged once rather than on every draw. Later inserts don't move map entries, so
      // lastProgram_ stays valid.
      it = programs_.emplace(bytes, p).first;
    }
    if (!it->second.program) return nullptr;
    lastKey_ = key;
    lastProgram_ = &it->second;
    return lastProgram_;
  }

  void SetUniforms(const GpuDeviceState& st, GlProgram& p) {
    if (usedProgram_ != p.program) {
      Gl.UseProgram(p.program);
      usedProgram_ = p.program;
    }
    GlUniforms u;
    // The struct is compared as bytes below, so parts that nothing sets, such as fog[3], must be
    // the same each time.
    memset(&u, 0, sizeof u);
    GpuMatrix wv;
    Multiply(st.world, st.view, &wv);
    u.worldView = wv;
    Multiply(wv, st.projection, &u.worldViewProjection);
    const GpuViewport& v = st.viewport;
    u.viewport[0] = (float)v.X;
    u.viewport[1] = (float)v.Y;
    u.viewport[2] = (float)v.Width;
    u.viewport[3] = (float)v.Height;
    const uint32_t* rs = st.renderStates;
    u.fog[0] = FloatOf(rs[RS_FOGSTART]);
    u.fog[1] = FloatOf(rs[RS_FOGEND]);
    u.fog[2] = FloatOf(rs[RS_FOGDENSITY]);
    ColourOf(rs[RS_TEXTUREFACTOR], u.textureFactor);
    ColourOf(rs[RS_FOGCOLOR], u.fogColour);
    u.alphaRef = (int)(rs[RS_ALPHAREF] & 0xFF);
    // The 96 constants have their own check, as they can change without the other values, and it
    // must stand before the early return below.
    if (p.constants >= 0 && (!p.constantsSent || memcmp(p.lastConstants, st.constants, sizeof p.lastConstants) != 0)) {
      memcpy(p.lastConstants, st.constants, sizeof p.lastConstants);
      p.constantsSent = true;
      Gl.Uniform4fv(p.constants, 96, &st.constants[0][0]);
    }
    if (p.sent && memcmp(&u, &p.last, sizeof u) == 0) return;
    p.last = u;
    p.sent = true;
    Gl.UniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, &u.worldViewProjection.m[0][0]);
    Gl.UniformMatrix4fv(p.worldView, 1, GL_FALSE, &u.worldView.m[0][0]);
    Gl.Uniform4fv(p.viewport, 1, u.viewport);
    Gl.Uniform4fv(p.fog, 1, u.fog);
    Gl.Uniform4fv(p.textureFactor, 1, u.textureFactor);
    Gl.Uniform4fv(p.fogColour, 1, u.fogColour);
    Gl.Uniform1i(p.alphaRef, u.alphaRef);
  }

  // Binds through the cache: the active unit is switched only when it differs, and the name is
  // recorded so that BindTextures can skip a repeat.
  void BindUnitTexture(int unit, GLuint name, GLenum target = GL_TEXTURE_2D) {
    if (activeUnit_ != unit) {
      Gl.ActiveTexture(GL_TEXTURE0 + unit);
      activeUnit_ = unit;
    }
    Gl.BindTexture(target, name);
    boundTextures_[unit] = name;
  }

  // Goes through the stages the current program samples, as counted in lastKey_, and gives each
  // its texture and sampler. Changed pixels are uploaded first, and that upload already binds the
  // texture to this unit.
  void BindTextures(const GpuDeviceState& st, const GlProgram*) {
    for (int i = 0; i < lastKey_.stageCount; i++) {
      GpuTexture* t = st.textures[i];
      GLuint name = white_;
      GLenum target = GL_TEXTURE_2D;
      if (t && t->backendHandle) {
        name = ((GlHandle*)t->backendHandle)->name;
        target = TargetOf(t);
        if (t->dirtyLevels) UploadTexture(t, i, name);
      }
      if (boundTextures_[i] != name) BindUnitTexture(i, name, target);
      const uint32_t* s = st.stageStates[i];
      uint32_t sampler[] = {s[TSS_ADDRESSU], s[TSS_ADDRESSV], s[TSS_MAGFILTER], s[TSS_MINFILTER], s[TSS_MIPFILTER],
                            s[TSS_MIPMAPLODBIAS], s[TSS_BORDERCOLOR], s[TSS_MAXMIPLEVEL]};
      // samplerState_ starts as zeros, which a real state could equal, so samplerBound_ makes sure
      // a sampler is set and bound the first time.
      if (memcmp(sampler, samplerState_[i], sizeof sampler) != 0 || !samplerBound_[i]) {
        memcpy(samplerState_[i], sampler, sizeof sampler);
        GLuint sm = samplers_[i];
        Gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_S, WrapFor(s[TSS_ADDRESSU]));
        Gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_T, WrapFor(s[TSS_ADDRESSV]));
        Gl.SamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, s[TSS_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        bool linear = s[TSS_MINFILTER] >= TEXF_LINEAR;
        // GL joins the two filters in one value: linear minification with point mip selection
        // becomes GL_LINEAR_MIPMAP_NEAREST. Without a mip filter only the base level is used.
        GLint min = s[TSS_MIPFILTER] == TEXF_NONE ? (linear ? GL_LINEAR : GL_NEAREST)
                    : s[TSS_MIPFILTER] == TEXF_POINT ? (linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                                      : (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        Gl.SamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, min);
        Gl.SamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, FloatOf(s[TSS_MIPMAPLODBIAS]));
        // The setting names the largest level allowed, which in GL is the smallest level of
        // detail: 2 keeps levels 0 and 1 from being used.
        Gl.SamplerParameterf(sm, GL_TEXTURE_MIN_LOD, (float)s[TSS_MAXMIPLEVEL]);
        float border[4];
        ColourOf(s[TSS_BORDERCOLOR], border);
        Gl.SamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
        Gl.BindSampler(i, sm);
        samplerBound_[i] = true;
      }
    }
  }

  void UploadTexture(GpuTexture* t, int unit, GLuint name) {
    BindUnitTexture(unit, name, TargetOf(t));
    GlFormat f = FormatFor(t->format);
    for (uint32_t face = 0; face < t->faces; face++)
      for (uint32_t i = 0; i < t->levelCount; i++) {
        // A dirty bit stands for that level on all faces, so a change to one cube face sends the
        // level for all six.
        if (!(t->dirtyLevels & (1u << i))) continue;
        uint32_t slot = face * t->levelCount + i;
        const GpuSurfaceDesc& d = t->levels[slot]->desc;
        if (f.compressed)
          Gl.CompressedTexSubImage2D(ImageTarget(t, face), i, 0, 0, d.Width, d.Height, f.internal,
                                     (GLsizei)t->pixels[slot].size(), t->pixels[slot].data());
        else
          Gl.TexSubImage2D(ImageTarget(t, face), i, 0, 0, d.Width, d.Height, f.format, f.type,
                           t->pixels[slot].data());
      }
    t->dirtyLevels = 0;
  }

  // Uploads what changed of [begin, end), the part a draw reads; the rest
  // stays marked for a later draw.
  void Upload(GpuBuffer* b, GLenum target, uint32_t begin, uint32_t end) {
    GlHandle* h = (GlHandle*)b->backendHandle;
    // The first use creates the buffer and sends all its data, so nothing is left to mark,
    // whatever part the draw reads.
    if (!h) {
      h = new GlHandle{HANDLE_BUFFER, 0};
      Gl.GenBuffers(1, &h->name);
      b->backendHandle = h;
      Gl.BindBuffer(target, h->name);
      Gl.BufferData(target, b->length, b->data.data(), b->usage & USAGE_DYNAMIC ? GL_STREAM_DRAW : GL_STATIC_DRAW);
      b->dirtyBegin = b->dirtyEnd = 0;
      b->discarded = false;
      return;
    }
    Gl.BindBuffer(target, h->name);
    // A discard lock gives up the old contents, but a draw reads only what
    // was written since, and that is sent below into the same storage (the
    // driver keeps earlier draws' data apart). Orphaning the whole buffer
    // instead had the driver allocate, and llvmpipe clear, all of it for
    // every flush of a batch that wrote a few kilobytes.
    b->discarded = false;
    if (end > b->length) end = b->length;
    // The part to send is where the draw's range meets the dirty one. If they don't meet, from is
    // not below to, and neither the upload nor the trimming below does anything.
    uint32_t from = b->dirtyBegin > begin ? b->dirtyBegin : begin;
    uint32_t to = b->dirtyEnd < end ? b->dirtyEnd : end;
    if (to > from) Gl.BufferSubData(target, from, to - from, b->data.data() + from);
    // One range can only shrink at its ends. With 0 to 100 dirty, a draw of 0 to 40 leaves 40 to
    // 100. A draw of 50 to 60 from that would split it, so the range stays whole and those bytes
    // may be sent again.
    if (from <= b->dirtyBegin && to > b->dirtyBegin) b->dirtyBegin = to;  // the front of the range is sent
    // With 40 to 100 dirty, a draw of 60 to 100 leaves 40 to 60. If the whole range was sent, the
    // line above has already moved dirtyBegin to the end, and the range closes up.
    if (to >= b->dirtyEnd && from < b->dirtyEnd) b->dirtyEnd = from > b->dirtyBegin ? from : b->dirtyBegin;
    if (b->dirtyEnd <= b->dirtyBegin) b->dirtyBegin = b->dirtyEnd = 0;
  }

  void BindStream(const GpuDeviceState& st, uint32_t firstVertex, uint32_t vertexCount) {
    GpuVertexBuffer* vb = st.stream;
    // Must be read before Upload, which creates the handle and would hide that the buffer is new.
    bool fresh = vb != lastStream_ || !vb->backendHandle;
    // A shader draws the buffer's own layout.
    uint32_t fvf = st.shader ? vb->fvf : st.vertexShader;
    uint32_t stride = st.streamStride ? st.streamStride : (uint32_t)GpuVertexSize(fvf);
    Upload(vb, GL_ARRAY_BUFFER, firstVertex * stride, (firstVertex + vertexCount) * stride);
    // Comes after Upload because the data can change while the layout stays the same. GL remembers
    // the buffer along with each attribute pointer, so a new buffer needs them set again even for
    // an equal layout.
    if (!fresh && fvf == lastFvf_ && stride == lastStride_) return;
    lastStream_ = vb;
    lastFvf_ = fvf;
    lastStride_ = stride;
    uintptr_t offset = 0;
    bool rhw = (fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
    Gl.EnableVertexAttribArray(0);
    Gl.VertexAttribPointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride, (const void*)offset);
    offset += rhw ? 16 : 12;
    // Steps over blend weights, which no attribute reads. This arithmetic must agree with
    // GpuVertexSize, or the fields after it are read from the wrong place.
    if ((fvf & FVF_POSITION_MASK) > FVF_XYZRHW) offset += 4 * (((fvf & FVF_POSITION_MASK) - 4) / 2);
    if (fvf & FVF_NORMAL) {
      Gl.EnableVertexAttribArray(11);
      Gl.VertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offset);
      offset += 12;
    } else {
      // A disabled attribute gives the shader a constant value instead of reading at an old
      // offset.
      Gl.DisableVertexAttribArray(11);
    }
    if (fvf & 0x20) offset += 4;
    for (int a = 1; a <= 2; a++) {
      uint32_t bit = a == 1 ? FVF_DIFFUSE : FVF_SPECULAR;
      if (fvf & bit) {
        Gl.EnableVertexAttribArray(a);
        // GL_BGRA reorders the packed colour's bytes, and normalizing maps 0 to 255 onto 0 to 1.
        Gl.VertexAttribPointer(a, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)offset);
        offset += 4;
      } else {
        Gl.DisableVertexAttribArray(a);
      }
    }
    int texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    // All eight sets are visited, not just those present, so that sets left over from the last
    // layout are switched off. They use locations 3 to 10, below the normal's 11.
    for (int i = 0; i < 8; i++) {
      if (i < texCount) {
        int size = GpuTexCoordSize(fvf, i);
        Gl.EnableVertexAttribArray(3 + i);
        Gl.VertexAttribPointer(3 + i, size, GL_FLOAT, GL_FALSE, stride, (const void*)offset);
        offset += 4 * size;
      } else {
        Gl.DisableVertexAttribArray(3 + i);
      }
    }
  }

  GlContext* context_;
  bool ready_ = false;
  std::string renderer_;
  GLuint vao_ = 0, fbo_ = 0, white_ = 0, samplers_[8] = {};
  // The starting value matches no texture, so the first use of each unit binds.
  GLuint boundTextures_[8] = {(GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1,
                              (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1};
  int activeUnit_ = 0;
  uint32_t samplerState_[8][8] = {};
  bool samplerBound_[8] = {};
  GpuSurface* attachedColour_ = nullptr;
  GpuSurface* attachedDepth_ = nullptr;
  bool hasDepth_ = false;
  bool fixedApplied_ = false;
  uint32_t fixed_[25] = {};
  std::unordered_map<std::string, GlProgram, KeyHash> programs_;
  GlslKey lastKey_{};
  GlProgram* lastProgram_ = nullptr;
  GLuint usedProgram_ = 0;
  GpuVertexBuffer* lastStream_ = nullptr;
  uint32_t lastFvf_ = 0, lastStride_ = 0;
};

GlBackend* GlBackend::current_ = nullptr;

}  // namespace

// The drivers free and re-grow megabytes of working memory every scene
// (llvmpipe its binning blocks). With glibc's sliding thresholds the freed
// top of the heap often went back to the kernel each time and returned as
// fresh pages, so a frame spent a fifth of its time in page faults. Fixed
// thresholds keep that memory in the process.
static void KeepDriverHeap() {
#ifdef __GLIBC__
  static bool kept = false;
  if (kept) return;
  kept = true;
  // Blocks under 8 MiB come from the heap, and its top is given back only once more than 32 MiB is
  // free. Setting these also stops glibc from adjusting them, and it affects the whole process.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

// The backend owns the context from here on and deletes it. current_ holds only the newest
// backend, so each should be opened before another is made.
GpuBackend* MakeGlBackend(GlContext* context) {
  KeepDriverHeap();
  GlBackend* b = new GlBackend(context);
  GlBackend::current_ = b;
  return b;
}

GpuBackend* MakeHeadlessGlBackend() { return MakeGlBackend(MakeEglContext()); }

GpuBackend* MakeWindowGlBackend(void* sdlWindow) {
  if (!sdlWindow) return nullptr;
  return MakeGlBackend(MakeSdlContext(sdlWindow));
}

// Opens a short-lived context to learn the renderer's name, once for each of two slots: headless
// and everything else. The names are static, so the returned pointer outlives the call.
const char* ProbeGlRenderer(GpuBackendKind kind) {
  static std::string names[2];
  static int probed[2];
  int slot = kind == GPU_BACKEND_HEADLESS ? 1 : 0;
  if (probed[slot]) return names[slot].empty() ? nullptr : names[slot].c_str();
  // Set before the work begins, so a failed probe is remembered too and later calls return null
  // without trying again.
  probed[slot] = 1;
  SDL_Window* window = nullptr;
  GlContext* context = nullptr;
  if (kind == GPU_BACKEND_HEADLESS) {
    context = MakeEglContext();
  } else {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    context = MakeSdlContext(window);
  }
  GpuPresentParameters p{};
  p.Windowed = 1;
  if (context->Open(p) == 0) {
    // The function is fetched from the probe's own context, so the shared GL function pointers
    // aren't needed. The name is copied because the driver owns the string and it may vanish with
    // the context.
    auto getString = (const GLubyte*(*)(GLenum))context->GetProc("glGetString");
    const GLubyte* s = getString ? getString(GL_RENDERER) : nullptr;
    if (s) names[slot] = (const char*)s;
  }
  // The context goes before the window it was made for.
  delete context;
  if (window) SDL_DestroyWindow(window);
  return names[slot].empty() ? nullptr : names[slot].c_str();
}
