// Values that reading "cfg.txt" sets or derives but other parts of the
// program read: the display, graphics and front-end code.
#pragma once
// ChosenModeIndex and FovFactor: frame/display_modes.h; InfoDisplay: frame/main_window.h.

extern int MaxTextureSize;        // largest texture side the program makes
extern int DoubleColourMode;      // 2x modulated colour textures
extern int MultiTextureMode;      // meshes may use two texture stages
extern int CarDrawingFlag;        // car drawing detail switch
extern int TextureLoadingFlag;    // texture loading switch
extern int FrontEndOptionFlag;    // front-end option switch
extern int ShadowTextureSize;     // side of a shadow texture: 32 or 64
extern float DetailDistanceFactor;  // 1 / "User LOD "
extern int MPSpeedupOverride;     // the online code's "MP Speedup Opt ", -1 none
extern float EditorFovFactor;     // the same for the editor's field of view
