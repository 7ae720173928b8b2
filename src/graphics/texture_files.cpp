/*
 * Loads textures by name: GetTexture returns one already loaded or goes through LoadTextureByName,
 * which builds the path, to LoadTextureFile, which picks a loader by extension. Each loader
 * decodes its file, makes a device texture and passes it to Finish. A ".raw" image first tries its
 * compressed cache file and, when that cannot be used, is decoded and written to the cache for the
 * next load. The settings and PreloadedImage are globals read during a load, so they must be set
 * before it starts.
 */
#include "graphics/texture_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/debug_log.h"
#include "frame/replace_file.h"
#include "graphics/cube_textures.h"
#include "graphics/dds_files.h"
#include "graphics/picture_decode.h"
#include "graphics/raw_images.h"
#include "graphics/texture_images.h"
#include "graphics/textures.h"
#include "platform/files.h"
#include "platform/paths.h"

int TexturePathMode = 0;
int CompressTextures = 1;
int NoMipMaps = 0;
int DxtSupported = 1;

namespace {

// The last step of each successful load. The level count is read back from the made texture
// because loaders may ask for 0, meaning a full chain.
void Finish(Texture* t, GpuTexture* made, int width, int height) {
  ReplaceTextureImage(t, made);
  t->mipLevels = (int)made->GetLevelCount();
  t->renderTarget = 0;
  t->pool = 1;
  t->width = width;
  t->height = height;
  RegisterTexture(t);
}

int LoadPicture(Texture* t, const std::vector<uint8_t>& bytes, int format) {
  int w = 0, h = 0;
  uint8_t* pixels = DecodePicture(bytes.data(), bytes.size(), &w, &h);
  if (!pixels) return -3;
  while ((w > MaxTextureSize || h > MaxTextureSize) && (w > 1 || h > 1)) HalvePixels(pixels, &w, &h, 0);
  // Compression overrides the format asked for, but DXT needs sides that are multiples of 4. A
  // 1022 by 512 picture therefore falls back to format, or to A8R8G8B8 when format is 0.
  uint32_t f = CompressTextures ? (uint32_t)FMT_DXT1 : (uint32_t)format;
  if (f == 0) f = FMT_A8R8G8B8;
  if (IsDxtFormat(f) && ((w & 3) || (h & 3))) f = format ? (uint32_t)format : (uint32_t)FMT_A8R8G8B8;
  GpuTexture* made = nullptr;
  // The pixels are halved in place for the lower levels, so they are of no further use afterwards;
  // w and h are passed by value and still give the top size to Finish.
  int r = MakeTextureFromPixels(pixels, w, h, f, NoMipMaps ? 1 : 0, 0, &made);
  FreePicture(pixels);
  if (r != 0) return -3;
  Finish(t, made, w, h);
  return 0;
}

// A texture from a DDS image: compressed data goes up as stored when the
// format matches, everything else through pixels. skipTop loads from the
// second level down (half size).
int TextureFromDds(const DdsImage& image, uint32_t format, int skipTop, int levelCount, GpuTexture** out,
                   int* width, int* height) {
  int first = skipTop && image.levels.size() > 1 ? 1 : 0;
  int w = (int)image.width, h = (int)image.height;
  std::vector<uint8_t> pixels;
  if (IsDxtFormat(image.format)) {
    // With no second level stored, half size has to be made from the decompressed top level.
    if (skipTop && first == 0) {
      DecompressLevel(image.levels[0].data(), w, h, image.format, &pixels);
      HalvePixels(pixels.data(), &w, &h, 0);
    } else if (first) {
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    *width = w;
    *height = h;
    // Blocks can be uploaded as stored only when no pixels had to be made, the format is the same
    // and the sides are multiples of 4. Anything else is decompressed and converted.
    if (pixels.empty() && format == image.format && !(w & 3) && !(h & 3))
      return MakeTextureFromDxtLevels(format, w, h, image.levels, first, levelCount, out);
    if (pixels.empty()) DecompressLevel(image.levels[first].data(), w, h, image.format, &pixels);
  } else {
    // Only the top level of uncompressed data is used; the lower ones are made again by halving.
    pixels = image.levels[0];
    if (skipTop) HalvePixels(pixels.data(), &w, &h, 0);
    *width = w;
    *height = h;
  }
  if (IsDxtFormat(format) && ((w & 3) || (h & 3))) return -1;
  return MakeTextureFromPixels(pixels.data(), w, h, format, levelCount, 0, out);
}

int LoadDdsPicture(Texture* t, const std::vector<uint8_t>& bytes, int format) {
  DdsImage image;
  if (ParseDdsImage(bytes.data(), bytes.size(), &image) != 0) return -3;
  // A format of 0 keeps the one in the file.
  uint32_t f = format ? (uint32_t)format : image.format;
  if (image.cube) {
    GpuCubeTexture* cube = nullptr;
    if (MakeCubeTextureFromDds(image, f, &cube) != 0) return -3;
    Finish(t, cube, (int)image.width, (int)image.height);
    t->cube = 1;
    return 0;
  }
  GpuTexture* made = nullptr;
  int w, h;
  if (TextureFromDds(image, f, 0, 0, &made, &w, &h) != 0) return -3;
  t->cube = 0;
  Finish(t, made, w, h);
  return 0;
}

// The cache file of a ".raw" image; 0 when it was used.
int LoadFromCache(Texture* t, const char* cachePath, int alphaKind, int alphaTest) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(cachePath, &bytes)) return -1;
  DdsHeaderFields header;
  if (!ReadDdsHeaderFields(bytes.data(), bytes.size(), &header)) return -1;
  int skipTop = 0;
  // The cache holds the full-size image, and half resolution is applied here while loading: a 256
  // side loads as 128, while a side of 16 stays as it is.
  if (Config::HalfTexRes) {
    if (header.headerSize != 124 || header.width != header.height || header.width < 16 || header.width > 4096)
      return -1;
    skipTop = header.width > 16;
  }
  DdsImage image;
  if (ParseDdsImage(bytes.data(), bytes.size(), &image) != 0 || !IsDxtFormat(image.format) || image.cube) return -1;
  // A device without DXT gets the cached blocks decompressed into the uncompressed format for the
  // same alpha kind.
  uint32_t format = DxtSupported ? CompressedTextureFormat(alphaKind) : RawTextureFormat(alphaKind);
  GpuTexture* made = nullptr;
  int w, h;
  if (TextureFromDds(image, format, skipTop, NoMipMaps ? 1 : 0, &made, &w, &h) != 0) return -1;
  if (alphaTest) t->alphaRef = 128;
  Finish(t, made, w, h);
  return 0;
}

// Compresses the image and its mip chain and writes the cache file; true when written.
bool WriteCache(const char* cachePath, const uint8_t* pixels, int side, int alphaKind) {
  uint32_t format = CompressedTextureFormat(alphaKind);
  // Works on a copy because halving overwrites its input and the caller still needs the full image
  // if the cache cannot be used.
  std::vector<uint8_t> work(pixels, pixels + (size_t)side * side * 4);
  std::vector<std::vector<uint8_t>> levels;
  int w = side, h = side;
  // Runs down to and including 1 by 1, so a side of 256 gives nine levels. With alpha the halving
  // is weighted.
  for (;;) {
    levels.emplace_back();
    CompressPixels(work.data(), w, h, format, &levels.back());
    if (w == 1 && h == 1) break;
    HalvePixels(work.data(), &w, &h, alphaKind != 0);
  }
  CreateDirectoryA("data\\dds");  // a missing cache folder is made, an existing one kept
  const std::vector<uint8_t> file = BuildDdsFile(format, side, side, levels);
  return ReplaceFileContents(cachePath, file.data(), file.size()) == 1;
}

// Tries the cache, then decodes the image, writes the cache and loads from it, and only as a last
// resort makes an uncompressed texture straight from the pixels.
int LoadRawTexture(Texture* t, const char* path) {
  RawNameKind kind = ClassifyRawName(path);
  bool preloaded = PreloadedImage.pixels != nullptr;
  // Images in memory are never compressed or cached: their name is no file of theirs.
  bool cache = CompressTextures && !preloaded && IsPlainFileName(t->name);
  char cachePath[96] = "";
  if (cache) {
    snprintf(cachePath, sizeof cachePath, "data\\dds\\%s.dds", t->name);
    if (LoadFromCache(t, cachePath, kind.alphaKind, kind.alphaTest) == 0) return 0;
  }
  uint8_t* pixels = nullptr;
  int side = 0, alphaKind = 0, alphaTest = 0, alp24 = 0;
  // With caching on, the image is read without halving, so that the cache file serves both
  // resolution settings.
  if (LoadRawImage(&pixels, path, &side, &alphaKind, &alphaTest, &alp24, MaxTextureSize,
                   cache ? 0 : Config::HalfTexRes, t->averageColour) != 0)
    return -1;
  if (alphaKind == 0)
    for (size_t i = 0; i < (size_t)side * side; i++) pixels[i * 4 + 3] = 255;  // no alpha: opaque
  if (alphaTest) t->alphaRef = 128;
  // DXT blocks are 4 by 4 pixels, so smaller images are not cached.
  bool cached = cache && side >= 4 && WriteCache(cachePath, pixels, side, alphaKind);
  // Reading the new file back gives this first load the same compression and size as later loads
  // from the cache.
  if (cached && LoadFromCache(t, cachePath, alphaKind, alphaTest) == 0) {
    FreeRawImage(pixels);
    return 0;
  }
  GpuTexture* made = nullptr;
  int levels = NoMipMaps ? 1 : 0;
  int r = MakeTextureFromPixels(pixels, side, side, RawTextureFormat(alphaKind), levels, alphaKind != 0, &made);
  // An image of alpha kind 8 gets a second try in the format for kind 4. The pixels are still
  // whole then, because MakeTextureFromPixels fails before it halves them.
  if (r != 0 && alphaKind == 8) {
    alphaKind = 4;
    r = MakeTextureFromPixels(pixels, side, side, RawTextureFormat(4), levels, 1, &made);
  }
  FreeRawImage(pixels);
  if (r != 0) return -4;
  t->format = RawTextureFormat(alphaKind);
  Finish(t, made, side, side);
  return 0;
}

}  // namespace

int LoadTextureFile(const char* name, const char* path, int format, Texture** out) {
  *out = nullptr;
  if (!path || !path[0]) return -1;
  Texture* t = nullptr;
  if (CreateTexture(name, 0, 0, format, &t, 0, -1, 0) != 0 || !t) return -1;
  *out = t;
  snprintf(t->sourcePath, sizeof t->sourcePath, "%s", path);
  memset(t->averageColour, 0, sizeof t->averageColour);
  // The extension is looked for anywhere in the path and without regard to case, and ".raw" is
  // tested before ".dds".
  if (!strcasestr(path, ".raw")) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) return -2;
    return strcasestr(path, ".dds") ? LoadDdsPicture(t, bytes, format) : LoadPicture(t, bytes, format);
  }
  return LoadRawTexture(t, path);
}

int LoadTextureByName(const char* name, int format, Texture** out) {
  char path[128];
  if (TexturePathMode == 1) {
    snprintf(path, sizeof path, "data\\skins\\%s.jpg", name);
    if (!FileExists(path)) snprintf(path, sizeof path, "data\\skins_x\\%s.jpg", name);
  } else if (TexturePathMode == 2) {
    // Mode 1 tries a second folder when the first lacks the file; this mode has just the one.
    snprintf(path, sizeof path, "data\\lesson\\%s.jpg", name);
  } else if (strchr(name, '.')) {
    // A name with a dot keeps its own extension: "road.dds" becomes data\pic\road.dds, while
    // "road" becomes data\pic\road.raw.
    snprintf(path, sizeof path, "data\\pic\\%s", name);
  } else {
    snprintf(path, sizeof path, "data\\pic\\%s.raw", name);
  }
  int r = name[0] ? LoadTextureFile(name, path, format, out) : -1;
  if (r != 0) {
    *out = DefaultTexture;
    // Handing out the default texture counts as one more reference to it. It may still be null, so
    // callers can get a null texture along with the error.
    if (DefaultTexture) DefaultTexture->references++;
  }
  return r;
}

// The format matters only for the first load: a texture already found by name is returned in
// whatever format it has. The load error is dropped, and the caller then gets the default texture.
Texture* GetTexture(const char* name, int format) {
  Texture* t = FindTexture(name);
  if (t) return t;
  LoadTextureByName(name, format, &t);
  return t;
}

int LoadTextureFromImage(const char* name, const uint8_t* pixels, int side, Texture** out) {
  // The image travels to LoadRawTexture through this global, which must be cleared after the call,
  // or the next ".raw" load would take itself for an in-memory one and pass over its cache.
  PreloadedImage = PreloadedImageRecord{pixels, side};
  int r = LoadTextureByName(name, FMT_R5G6B5, out);
  PreloadedImage = PreloadedImageRecord{nullptr, 0};
  return r;
}
