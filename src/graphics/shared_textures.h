// Shared textures, materials and the pictures of "data\pic".
#pragma once

struct Material;

int SetUpSharedTextures();
void ClearSpecialTextures();
extern int SpecialTexturesClearRequest;
// Only in the menus: the background picture "data\pic\bkg_%s.jpg" of a screen.
void SetBackgroundPicture(const char* name);
const char* CurrentBackgroundName();
// The loaded background picture, null when there is none.
extern Material* BackgroundPictureMaterial;
