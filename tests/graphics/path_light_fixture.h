// A world with a straight path and the light image laid along it, for the
// cars lit from their path: four nodes 10 m apart along +y, the road 5 m
// either side, an image two texels across and four rows along.
#pragma once
#include <cstdint>
#include <vector>

#include "frame/fixed_point.h"
#include "physics/car.h"
#include "race/path_follower.h"
#include "world/world.h"

struct PathLightRig {
  World world;
  TrackPath path;
  PathNode nodes[4];
  PathLightImage image;
  std::vector<uint8_t> texels4 = std::vector<uint8_t>(2 * 4 * 4), texels8 = std::vector<uint8_t>(2 * 4 * 8);

  PathLightRig() {
    for (int i = 0; i < 4; ++i) {
      nodes[i].Position = FixedVec{0, i * 10 << 16, 0};
      nodes[i].LeftLimit = -5.0f;
      nodes[i].RightLimit = 5.0f;
    }
    path.NodeCount = 4;
    path.Nodes = nodes;
    path.NodeSpacing = 10.0f;
    image.Width = 2;
    image.Rows = 4;
    image.Texels4 = texels4.data();
    image.Texels8 = texels8.data();
    path.LightImageCount = 1;
    path.LightImages = &image;
    CurrentWorld = &world;
  }
  ~PathLightRig() { CurrentWorld = nullptr; }
  // Both texels of row r: the sun colour, the sky colour and the shade, with
  // the light straight up.
  void SetRow(int r, const uint8_t sun[3], const uint8_t sky[3], uint8_t shade) {
    for (int c = 0; c < 2; ++c) {
      uint8_t* t4 = &texels4[(size_t)(r * 2 + c) * 4];
      uint8_t* t8 = &texels8[(size_t)(r * 2 + c) * 8];
      for (int k = 0; k < 3; ++k) t4[k] = sun[k], t8[4 + k] = sky[k];
      t8[0] = t8[1] = 127, t8[2] = 254, t8[3] = shade;
    }
  }
  void SetAll(const uint8_t sun[3], const uint8_t sky[3], uint8_t shade) {
    for (int r = 0; r < 4; ++r) SetRow(r, sun, sky, shade);
  }
  void Follow(Car& car) { car.Follower->Path = &path; }
};
