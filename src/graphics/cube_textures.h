// Cube textures made from the six faces of a DDS cube file.
#pragma once
#include <cstdint>

#include "graphics/dds_files.h"
#include "platform/gpu_device.h"

// A managed cube texture of the given format with a full mip chain: stored
// levels go up as they are (converted when the format differs), missing
// lower ones are the 2 x 2 means of the level above. 0 on success, -1 when
// the image is no cube or the device refuses it.
int MakeCubeTextureFromDds(const DdsImage& image, uint32_t format, GpuCubeTexture** out);
