// Bevelled interface panels and plain quads, queued into the screen batch.
#pragma once
#include <cstdint>

struct Colour4;

// -1 none, 0 the large bevel "BUTTALPHA", 1 the small bevel "SMLBALPHA", 2 untextured.
extern int PanelMaterialState;
extern int PanelCount;

uint32_t PanelColour(int r, int g, int b, int translucent);
// mode 0 and 1 take ButtonAlpha (BigAlpha with bigAlpha), 2 and 3 are opaque.
void QueuePanel(const Colour4* colour, int pressed, float x0, float y0, float x1, float y1, int mode, int bigAlpha);
void DrawPanel(const Colour4* colour, int pressed, float x0, float y0, float x1, float y1, int mode, int bigAlpha);
void QueueFilledRect(float x0, float y0, float x1, float y1, uint32_t argb);
// Corners in order around the quad.
void QueueFilledQuad(const float x[4], const float y[4], uint32_t argb);
void FlushPanelBatch();
// The black slanted title tab from the top-left corner of the screen.
void QueueTitleTab(const char* text, float x0, float y0, float x1, float y1, int codePage);
// Alpha blending of the interface on or off.
void SetInterfaceBlending(int on);
