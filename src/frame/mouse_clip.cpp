/*
 * Confines or frees the cursor by the ScreenOptions bit of the current mode, so window and full
 * screen keep separate settings; after StartWindowed changes, UpdateMouseClip must run to apply
 * the other bit.
 */
#include "frame/mouse_clip.h"

#include "frame/config_keys.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "platform/window.h"

static int ClipMask() { return StartWindowed ? CLIP_IN_WINDOW : CLIP_IN_FULL_SCREEN; }

void ClipMouse() { PlatformClipCursor(1); }
void FreeMouse() { PlatformClipCursor(0); }

void UpdateMouseClip() {
  if (ScreenOptions & ClipMask()) ClipMouse();
  else FreeMouse();
}

void ToggleMouseClip() {
  // In a window this flips 0x100 and leaves 0x200 alone.
  ScreenOptions ^= ClipMask();
  const char* mode = StartWindowed ? "window" : "full screen";
  if (ScreenOptions & ClipMask()) {
    ClipMouse();
    AddMessagePair("CTRL + C - mouse clipped to", mode, &TextPalette.Peach);
  } else {
    FreeMouse();
    AddMessagePair("CTRL + C - free mouse when in", mode, &TextPalette.Peach);
  }
}
