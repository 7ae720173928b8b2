/*
 * Picks the surface packer and bit depth for a device format from a small table, and remembers the
 * format so a later change can be noticed.
 */
#include "frame/pixel_format.h"

#include "graphics/d3d_device.h"
#include "ui/colours.h"

int BackBufferBitsPerPixel = 32;
static uint32_t SelectedFormat = 0;

const char* SelectPixelFormatCallbacks(uint32_t format) {
  // Stored before the lookup, so an unknown format also counts as selected and is not reported as
  // changed.
  SelectedFormat = format;
  PackVertexColour = PackArgb;
  struct Choice {
    uint32_t Format;
    int Bits;
    ColourPacker Packer;
    const char* Name;
  };
  static const Choice Choices[] = {
      {20, 24, PackPixel888, "888"},  {21, 32, PackPixel888, "A888"}, {22, 32, PackPixel888, "X888"},
      {23, 16, PackPixel565, "565"},  {24, 16, PackPixel555, "X555"}, {25, 16, PackPixel555, "A555"},
  };
  for (const Choice& c : Choices) {
    if (c.Format != format) continue;
    BackBufferBitsPerPixel = c.Bits;
    PackSurfacePixel = c.Packer;
    return c.Name;
  }
  return "unknown";
}

// Device states other than 2 give 0.
int PixelFormatChanged() { return D3DState == 2 && BackBufferDesc.Format != SelectedFormat ? 1 : 0; }
