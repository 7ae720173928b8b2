// Device textures made from 32-bit pixels (bytes red, green, blue, alpha) or
// from compressed levels, with their mip chains.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu_device.h"

inline bool IsDxtFormat(uint32_t format) { return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5; }

// DXT blocks of width x height pixels.
void CompressPixels(const uint8_t* rgba, int width, int height, uint32_t format, std::vector<uint8_t>* out);
// Pixels of a DXT level.
void DecompressLevel(const uint8_t* blocks, int width, int height, uint32_t format, std::vector<uint8_t>* out);

// A managed texture of the given format whose levels (levelCount, 0 = the
// full chain) are the pixels and their successive 2 x 2 means (alpha-weighted
// when weighted). The pixels are halved in place. 0 on success.
int MakeTextureFromPixels(uint8_t* pixels, int width, int height, uint32_t format, int levelCount, int weighted,
                          GpuTexture** out);
// A managed texture from stored DXT levels (levels[first] is the top).
// Missing lower levels are made from the decoded level above. 0 on success.
int MakeTextureFromDxtLevels(uint32_t format, int width, int height, const std::vector<std::vector<uint8_t>>& levels,
                             int first, int levelCount, GpuTexture** out);
// Releases a device texture whatever its reference count.
void ReleaseDeviceTexture(GpuTexture* texture);
