// "card_cfg.txt": the choices that depend on the graphics card and are made
// before the device exists.
#pragma once

namespace CardConfig {
extern int AdapterSelect;   // "Adapter Select " 0..7: the adapter to use
extern int UseHVS;          // "Use HVS " 0..1: allow hardware vertex processing
extern int ZBDSelect;       // "ZBD Select " -1..3: depth-buffer class, -1 automatic
extern int SimpleTrack;     // "Simple Track " 0..2: simplified track drawing level
extern int SceneDrawFlag;   // a switch of the car and scene drawing, 0 at start
}  // namespace CardConfig

// The description of the adapter in use, written as "Adapter Name "; set by
// the device layer (empty while none is set).
extern const char* (*CurrentAdapterDescription)();

void ReadCardConfig();
// Replaces "card_cfg.txt" once the new file is complete; skipped when it
// cannot be written.
void WriteCardConfig();
