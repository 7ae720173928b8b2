// Shared textures, materials and the pictures of "data\pic".
#pragma once

int SetUpSharedTextures();
void ClearSpecialTextures();
extern int SpecialTexturesClearRequest;
// Only in the menus: the background picture "data\pic\bkg_%s.jpg" of a screen.
void SetBackgroundPicture(const char* name);
const char* CurrentBackgroundName();
