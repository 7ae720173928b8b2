// OpenGL 3.3 core entry points, loaded by hand from the context's loader.
#pragma once
#include <GL/glcorearb.h>

// A list for macros: each X(type, name) pair is one entry point, and the user of the list passes a
// macro that says what to make of a pair. GlFunctions turns the pairs into members and
// LoadGlFunctions turns them into loads, so a pair added here is both declared and loaded with no
// other edit. The name stands without its gl prefix, which the loader puts on: X(PFNGLCLEARPROC,
// Clear) gives the member Clear and a lookup of glClear. The type must be the matching one from
// glcorearb.h, because the loader's cast would hide a wrong one.
#define KIVORA_GL_FUNCTIONS(X)                                                                                   \
  X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETSTRINGIPROC, GetStringi) X(PFNGLGETINTEGERVPROC, GetIntegerv)     \
  X(PFNGLGETERRORPROC, GetError) X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable)                        \
  X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLDEPTHRANGEPROC, DepthRange) X(PFNGLSCISSORPROC, Scissor)                \
  X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARDEPTHPROC, ClearDepth) X(PFNGLCLEARSTENCILPROC, ClearStencil) \
  X(PFNGLCLEARPROC, Clear) X(PFNGLCOLORMASKPROC, ColorMask) X(PFNGLDEPTHMASKPROC, DepthMask)                    \
  X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLSTENCILFUNCPROC, StencilFunc) X(PFNGLSTENCILOPPROC, StencilOp)        \
  X(PFNGLSTENCILMASKPROC, StencilMask) X(PFNGLCULLFACEPROC, CullFace) X(PFNGLFRONTFACEPROC, FrontFace)          \
  X(PFNGLPOLYGONMODEPROC, PolygonMode) X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                 \
  X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                     \
  X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLREADPIXELSPROC, ReadPixels) X(PFNGLFLUSHPROC, Flush)              \
  X(PFNGLFINISHPROC, Finish) X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLDELETETEXTURESPROC, DeleteTextures)    \
  X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                       \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D) X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)               \
  X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)         \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture) X(PFNGLGENSAMPLERSPROC, GenSamplers)                                 \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers) X(PFNGLBINDSAMPLERPROC, BindSampler)                               \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri) X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)             \
  X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv) X(PFNGLGENBUFFERSPROC, GenBuffers)                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData) \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)               \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                  \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                                \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLDRAWARRAYSPROC, DrawArrays)                       \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex) X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)       \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                        \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                  \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)     \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)           \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)             \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers) X(PFNGLREADBUFFERPROC, ReadBuffer) X(PFNGLCREATESHADERPROC, CreateShader) \
  X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                           \
  X(PFNGLDELETESHADERPROC, DeleteShader) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                               \
  X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                     \
  X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation) X(PFNGLLINKPROGRAMPROC, LinkProgram)                   \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv) X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                       \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                                   \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)                           \
  X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM4FPROC, Uniform4f) X(PFNGLUNIFORM4FVPROC, Uniform4fv)          \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLFENCESYNCPROC, FenceSync)                            \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync) X(PFNGLDELETESYNCPROC, DeleteSync)

// One function pointer for each pair of the list, in list order. The pointers can be called only
// after LoadGlFunctions has run with a working loader. When that returns 0 the load has still gone
// through the whole list: the functions found are set and the missing ones are null. So a pair
// added for an optional function makes the whole load report failure wherever that function is
// absent.
struct GlFunctions {
// Makes the pair (PFNGLFLUSHPROC, Flush) into the member PFNGLFLUSHPROC Flush. It is undefined
// again right after use, so the helper name does not reach the files that include this header.
#define KIVORA_GL_MEMBER(type, name) type name;
  KIVORA_GL_FUNCTIONS(KIVORA_GL_MEMBER)
#undef KIVORA_GL_MEMBER
};

// The one table, defined in gl_functions.cpp. Being a global it starts with null pointers, so a
// call made before the load goes through null. A second load overwrites all members with what the
// new loader gives.
extern GlFunctions Gl;

// Loads every entry point; 0 when one is missing.
int LoadGlFunctions(void* (*getProc)(const char* name));
