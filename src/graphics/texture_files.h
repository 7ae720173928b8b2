// Loading textures by name from the picture files: ".raw" images with their
// alpha files (compressed once and cached as "data\dds\%s.dds"), DDS files,
// and JPEG and BMP pictures.
#pragma once
#include <cstdint>

struct Texture;

// Load settings.
extern int TexturePathMode;   // 1 skins, 2 lessons, other: pictures
extern int CompressTextures;  // ".raw" images are compressed and cached, pictures compressed
extern int NoMipMaps;
extern int DxtSupported;      // the device takes compressed textures

Texture* GetTexture(const char* name, int format);
// 0, or the load error with *out the default texture.
int LoadTextureByName(const char* name, int format, Texture** out);
// 0; -1 empty path or unreadable ".raw" image; -2 file not opened; -3 picture
// not readable; -4 no texture can be made for a ".raw" image.
int LoadTextureFile(const char* name, const char* path, int format, Texture** out);
// A texture from a square image in memory (32-bit pixels, bytes red, green,
// blue, alpha) through the ".raw" rules of its name; never compressed or
// cached. 0 or the load error, with *out as LoadTextureByName gives it.
int LoadTextureFromImage(const char* name, const uint8_t* pixels, int side, Texture** out);
