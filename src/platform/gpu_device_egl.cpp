// Headless OpenGL through EGL on Mesa's surfaceless platform: real
// rendering with no display, into framebuffer objects only.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/gpu_device_gl.h"

namespace {

// Opens a GL 3.3 core context that has no window or surface, and closes it again on destruction.
// Open goes from display to config to context, and a later Open only makes the existing context
// current again. Nothing is shown and no window can be lost, so those two calls do nothing.
class EglContext : public GlContext {
 public:
  ~EglContext() override {
    if (display_ != EGL_NO_DISPLAY) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
      eglTerminate(display_);
    }
  }
  int Open(const GpuPresentParameters&) override {
    if (context_ != EGL_NO_CONTEXT) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) ? 0 : -1;
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Asking for this platform where the client extension is missing would fail, so it is checked
    // first.
    if (!extensions || !strstr(extensions, "EGL_MESA_platform_surfaceless")) return -1;
    auto getDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getDisplay) return -1;
    display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major, minor;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
      // Cleared so that the destructor won't terminate a display that was never initialized.
      display_ = EGL_NO_DISPLAY;
      return -1;
    }
    // EGL creates OpenGL ES contexts unless told otherwise, so this must come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) return -1;
    // Surface type 0 lifts EGL's default demand for window support, which a surfaceless display
    // may not offer.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display_, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    context_ = eglCreateContext(display_, count ? config : nullptr, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) return -1;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) ? 0 : -1;
  }
  void* GetProc(const char* name) override { return (void*)eglGetProcAddress(name); }
  void Show(int, int) override {}
  int WindowLost(const GpuPresentParameters&) override { return 0; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

GlContext* MakeEglContext() { return new EglContext; }
