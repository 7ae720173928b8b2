// The main configuration file "cfg.txt": read at start-up, written back at
// shutdown and when the option pages save.
#pragma once

#include "frame/config_keys.h"

// Every value to its default, then the file's values (clamped) and the
// derived values. A missing file leaves the defaults and still derives.
void ReadConfigFile();
// Writes every key and its value; the file is replaced only once the new one
// is complete. Nothing happens when it cannot be written.
void WriteConfigFile();
// The four strategy bytes to 50, 50, 30, 0.
void SetStrategyDefaults();

// What the graphics device can do, as the capability test finds it.
struct GraphicsCapsSummary {
  int MaxTextureWidth, MaxTextureHeight;
  int CanShadow, Can2x, CanMultiTexture, CanDynamicTexture, CanCompressedTexture;
};
// Logs the capabilities and adjusts the settings to them.
void ApplyGraphicsCaps(const GraphicsCapsSummary& caps);
// Reads the device's capabilities (once the device exists) and applies them.
void CheckGraphicsCaps();
