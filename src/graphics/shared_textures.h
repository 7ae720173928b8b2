// Shared textures, materials and the pictures of "data\pic": number plates,
// mirror and dial render targets, plain colours, the track's sky and
// reflection, and the lookup that turns a model's texture name into a material.
#pragma once
#include <cstdint>

struct Material;
struct Texture;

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

enum { ClockBlack, ClockWhite, ClockFormula, ClockF1, ClockF3, ClockCount };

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
  Material* Clocks[ClockCount] = {};
};
extern SharedMaterialSet SharedMaterials;
extern Material* NameLogoMaterial;  // "TavrinolALP24", loaded once and kept

// What the loaded track offers (null without a track): its sky and its
// reflection material.
extern Material* WorldSkyMaterial;
extern Material* WorldEnvironmentMaterial;
// The car model builder's no-load mode: only textures already loaded are
// taken, and a missing one sets the missing flag.
extern int ModelNoLoadMode;
extern int ModelTextureMissing;
// Whether LookUpModelMaterial loads the next texture as a car-code (skin) texture.
extern int CarCodeLookupFlag;

// Always 1 (start-up reports "Could not set up textures" otherwise).
int SetUpSharedTextures();
// After a device reset: the render targets cleared again and the plates in use
// drawn again into their own textures, so every material keeps its pointer.
void RestoreSharedTextures();
// Before a full release of the graphics: every shared material pointer is
// forgotten (plate slots keep their texts and uses).
void ForgetSharedTextures();
void ClearSpecialTextures();
void ClearMirrorTextures();
void ClearClockTextures();
void ClearRenderMaterial(Material* material, uint32_t colour);
extern int SpecialTexturesClearRequest;
Material* CreateRenderMaterial256(const char* name);
Material* CreateRenderMaterial512(const char* name);

// Number plates.
int GetPlateHandle(const char* text);
void ReleasePlateHandle(int slot);
int FindPlateSlot(const char* text);
void RenderPlateTextures(int pair);
void UpdatePlateTextures();
// The glyph scale a plate text is drawn at (it is squeezed to 1.9 wide).
float PlateTextScale(const char* text, float* width);

// Model materials. kind 0 world shapes, 1 plain models, 2 environment-mapped
// models. Null for no material, NoDeviceMaterial (model_draw_calls.h) without
// graphics. skyByte is set for "s_sky" and "s_env" on world shapes.
Material* LookUpModelMaterial(const char* name, int kind, int environment, int plateSlot, uint8_t* skyByte);
Material* GetDefaultModelMaterial(int kind, int environment);
Texture* GetEnvironmentTexture();
Material* GetSpecialMaterial(const char* name, int withPlates);
void CollectModelMaterial(Material* material);
void RefreshEnvironmentTextures();
enum { MaxCollectedMaterials = 8 };
extern Material* CollectedMaterials[MaxCollectedMaterials];
extern int CollectedMaterialCount;

// Pictures.
// 1 when a device exists to hold them (not on a dedicated host).
int SharedGraphicsAvailable();
Material* LoadPicture(const char* name);
Material* CheckPictureLoaded(Material* material, const char* name);
void ReleasePicture(Material** slot);
// Only in the menus: the background picture "data\pic\bkg_%s.jpg" of a screen.
void SetBackgroundPicture(const char* name);
void LoadBackgroundPicture();
void LoadNameLogo();
const char* CurrentBackgroundName();
// The loaded background picture, null when there is none.
extern Material* BackgroundPictureMaterial;
// The front end's switch that turns background pictures off.
extern int BackgroundPicturesOff;

// Integer lists (no capacity check).
int AddUniqueInt(int* count, int* array, int value);
void MoveIntToFront(int* count, int* array, int value);
void NoOperation();
