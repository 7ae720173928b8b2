// Shared textures, materials and the pictures of "data\pic".
#pragma once

struct Material;

// One number-plate text and the cars that use it.
struct PlateSlot {
  int Uses = 0;
  char Text[8] = {};  // not zero-terminated
};
enum { PlateSlotCount = 24, PlatePairCount = 6 };
extern PlateSlot PlateSlots[PlateSlotCount];
struct PlateTexturePair {
  Material* Opaque = nullptr;      // "PLATE~%d"
  Material* AlphaTested = nullptr;  // "PLATE~%dATEST"
  int Changed = 0;
};
extern PlateTexturePair PlateTextures[PlatePairCount];

struct SharedMaterialSet {
  Material* PlainBlack = nullptr;
  Material* DefaultPlain = nullptr;
  Material* DefaultEnvironment = nullptr;
  Material* DefaultProjected = nullptr;
  Material* Leaves[4] = {};
  Material* RaceLine = nullptr;
  Material* Tyre = nullptr;
  Material* Logo = nullptr;
  Material* Dust = nullptr;
  Material* Light = nullptr;
  Material* Button = nullptr;       // "BUTTALPHA", the large panel bevel
  Material* SmallButton = nullptr;  // "SMLBALPHA", the small panel bevel
  Material* MirrorV = nullptr;
  Material* MirrorT = nullptr;
  Material* Clocks[5] = {};
};
extern SharedMaterialSet SharedMaterials;

// Always 1 (start-up reports "Could not set up textures" otherwise).
int SetUpSharedTextures();
void ClearSpecialTextures();
extern int SpecialTexturesClearRequest;
// Only in the menus: the background picture "data\pic\bkg_%s.jpg" of a screen.
void SetBackgroundPicture(const char* name);
const char* CurrentBackgroundName();
// The loaded background picture, null when there is none.
extern Material* BackgroundPictureMaterial;
