// The cars' default data: skins "data\skins\<code>_DEFAULT.jpg", the helmet
// "data\skins\HEL_DEFAULT.jpg" and the engine files
// "data\engine\<code>_default.eng".
#pragma once

// Paints every car's default skin in its DEFAULT colours to the texture
// layout of the vehicle objects, and the default helmet. 1 on success.
int BuildCarSkins(const char* contentDir, const char* gameDir);
struct Colour4;
// One car skin "data\skins\<code>_<scheme>.jpg" with trim in the given
// colour, and one helmet skin "data\skins\HEL_<name>.jpg" of a base colour
// with two bands. 1 on success.
int PaintCarSkin(int index, const Colour4& trim, const char* schemeName);
int PaintHelmetSkin(const char* name, const unsigned char base[3], const unsigned char upper[3],
                    const unsigned char lower[3]);
// Writes every car's default engine file through Engine::SaveFile: the
// engine of its built-in definition, the sound block of
// content/engine_sounds/<code>.txt and the samples synthesised from it.
// 1 on success.
int BuildDefaultEngines(const char* contentDir, const char* gameDir);
