// OpenGL in the program's SDL window. The window must have been made with
// SDL_WINDOW_OPENGL; full screen follows the present parameters.
#include <SDL.h>

#include "platform/gl_functions.h"
#include "platform/gpu_device_gl.h"

namespace {

// The window is borrowed and outlives nothing here by our doing; the context is owned, made by the
// first successful Open and deleted with this object.
class SdlContext : public GlContext {
 public:
  explicit SdlContext(SDL_Window* window) : window_(window) {}
  ~SdlContext() override {
    if (context_) SDL_GL_DeleteContext(context_);
  }
  int Open(const GpuPresentParameters& p) override {
    if (!window_) return -1;
    if (!context_) {
      // These attributes affect only contexts created afterwards. Core 3.3 is what the shaders'
      // #version 330 needs.
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      context_ = SDL_GL_CreateContext(window_);
      if (!context_) return -1;
    }
    // A repeated Open reuses the context, then applies the display mode and swap interval again.
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return -1;
    if (!p.Windowed) {
      SDL_DisplayMode mode{};
      mode.w = (int)p.BackBufferWidth;
      mode.h = (int)p.BackBufferHeight;
      mode.refresh_rate = (int)p.FullScreen_RefreshRateInHz;
      // The mode is set before the switch, so that full screen starts in it.
      SDL_SetWindowDisplayMode(window_, &mode);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
    }
    // The interval belongs to the current context, so this must follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(p.FullScreen_PresentationInterval == PRESENT_INTERVAL_ONE ? 1 : 0);
    return 0;
  }
  void* GetProc(const char* name) override { return SDL_GL_GetProcAddress(name); }
  void Show(int width, int height) override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Framebuffer 0 is the window. Only the draw binding changes, so the caller's read framebuffer
    // remains the source.
    Gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The back buffer holds its top row first: flip it onto the window.
    Gl.BlitFramebuffer(0, 0, width, height, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_);
  }
  int WindowLost(const GpuPresentParameters& p) override {
    // A windowed program never counts as lost; full screen does when minimized or without input
    // focus.
    if (p.Windowed || !window_) return 0;
    uint32_t flags = SDL_GetWindowFlags(window_);
    return (flags & SDL_WINDOW_MINIMIZED) || !(flags & SDL_WINDOW_INPUT_FOCUS);
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

GlContext* MakeSdlContext(void* sdlWindow) { return new SdlContext((SDL_Window*)sdlWindow); }
