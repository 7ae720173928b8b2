// The graphics option page: level of detail, drawing and texture options and
// the graphics-card choices that take effect on the next start.
#pragma once
#include "frame/screen.h"

struct GraphicsPage {
  Screen Head;
  float BiasMip;     // the page's copy of "Bias Mip ", taken when "User LOD " changes
  int HalfTexRes;    // "Half Tex Res " and "Compressed Skins " when the page last looked
  int CompressedSkins;
  int ShadowMode;
  int SimpleTrack;
  char MemoryText[48];
  char UserLodFormat[48];
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

// The depth in bits of a depth-buffer format: 32, 24 for the three 24-bit
// formats, 16, 15, else 0.
int DepthBitsOf(unsigned format);
// The device reset and everything that depends on it built again (textures
// at their new size or form).
void RestartGraphics();
