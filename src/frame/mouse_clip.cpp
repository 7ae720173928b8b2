#include "frame/mouse_clip.h"

#include "frame/startup_pending.h"
#include "platform/window.h"

static int ClipMask() { return StartWindowed ? CLIP_IN_WINDOW : CLIP_IN_FULL_SCREEN; }

void ClipMouse() { PlatformClipCursor(1); }
void FreeMouse() { PlatformClipCursor(0); }

void UpdateMouseClip() {
  if (ScreenOptions & ClipMask()) ClipMouse();
  else FreeMouse();
}

void ToggleMouseClip() {
  ScreenOptions ^= ClipMask();
  const char* mode = StartWindowed ? "window" : "full screen";
  if (ScreenOptions & ClipMask()) {
    ClipMouse();
    AddMessagePair("CTRL + C - mouse clipped to", mode, &Peach);
  } else {
    FreeMouse();
    AddMessagePair("CTRL + C - free mouse when in", mode, &Peach);
  }
}
