// A car lit from the light image of the track's path: the image of the
// current light scheme sampled at the car's place along and across the path.
#include <algorithm>
#include <cmath>

#include "graphics/car_draw.h"
#include "physics/car.h"
#include "race/path_follower.h"
#include "world/world.h"

namespace {

// The light image the car's place is read from, null when there is none.
const PathLightImage* ImageFor(const Car& car) {
  const World* world = CurrentWorld;
  const PathFollower* f = car.Follower;
  if (!world || !f || !f->Path || f->Node < 0 || f->Lost) return nullptr;
  const TrackPath& path = *f->Path;
  const int scheme = world->LightSchemeIndex;
  if (f->Node >= path.NodeCount || scheme < 0 || scheme >= path.LightImageCount || !path.LightImages) return nullptr;
  const PathLightImage& image = path.LightImages[scheme];
  if (!image.Texels4 || image.Width <= 0 || image.Rows <= 0) return nullptr;
  return &image;
}

// The four texels round (u, v) blended: channel k of texels of stride bytes.
struct Sample {
  int offset[4];
  float weight[4];
  float Channel(const uint8_t* texels, int stride, int k) const {
    float v = 0;
    for (int i = 0; i < 4; ++i) v += weight[i] * texels[(size_t)offset[i] * stride + k];
    return v;
  }
};

Sample SampleAt(const PathLightImage& image, float lateral, float position) {
  const float u = (float)image.Width * lateral, v = (float)image.Rows * position;
  const int column = std::clamp((int)std::floor(u), 0, std::max(0, image.Width - 2));
  const int row = std::clamp((int)std::floor(v), 0, image.Rows - 1);
  const float fu = std::clamp(u - (float)column, 0.0f, 1.0f), fv = std::clamp(v - (float)row, 0.0f, 1.0f);
  const int next = std::min(column + 1, image.Width - 1), below = (row + 1) % image.Rows;  // rows wrap round
  Sample s;
  s.offset[0] = row * image.Width + column, s.weight[0] = (1 - fu) * (1 - fv);
  s.offset[1] = row * image.Width + next, s.weight[1] = fu * (1 - fv);
  s.offset[2] = below * image.Width + column, s.weight[2] = (1 - fu) * fv;
  s.offset[3] = below * image.Width + next, s.weight[3] = fu * fv;
  return s;
}

}  // namespace

int LightCarFromPath(Car& car, float* shade, float skyColour[3], int32_t sunColour[3]) {
  const PathLightImage* image = ImageFor(car);
  if (!image) return 0;
  const TrackPath& path = *car.Follower->Path;
  const int node = car.Follower->Node;
  // The car's place between its node and the next.
  float fraction, alongNode;
  path.Locate(node, car.Position, &fraction, &alongNode);
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  PathNode here;
  here.InitInterpolated(path.Nodes[node], path.Nodes[car.Follower->NextNode()], fraction);
  const Vec3& d = here.Direction;
  const float dx = FixedToFloatValue(car.Position.x - here.Position.x);
  const float dy = FixedToFloatValue(car.Position.y - here.Position.y);
  const float offset = dx * d.y - dy * d.x;  // to the right of the interpolated node's direction
  const float span = here.RightLimit - here.LeftLimit;
  ProjectedLight& light = car.Light;
  light.position = std::clamp(((float)node + fraction) / (float)path.NodeCount, 0.0f, 1.0f);
  light.lateral = span > 0 ? std::clamp((offset - here.LeftLimit) / span, 0.0f, 1.0f) : 0.5f;
  light.sideScale = span / (float)image->Width;
  light.forwardScale = (float)path.NodeCount * path.NodeSpacing / (float)image->Rows;
  light.projectionDirection[0] = d.x, light.projectionDirection[1] = d.y, light.projectionDirection[2] = d.z;
  here.DestroyDeltaLists();

  // The blended texels: sun colour, and direction, shade and sky colour.
  const Sample s = SampleAt(*image, light.lateral, light.position);
  for (int k = 0; k < 3; ++k) sunColour[k] = (int32_t)std::lround(s.Channel(image->Texels4, 4, k));
  if (image->Texels8) {
    float v[3], length = 0;
    for (int k = 0; k < 3; ++k) {
      v[k] = (s.Channel(image->Texels8, 8, k) - 127.0f) * (1.0f / 127.0f);
      length += v[k] * v[k];
    }
    length = std::sqrt(length);
    for (int k = 0; k < 3; ++k) light.direction[k] = length > 0 ? v[k] / length : (k == 2 ? 1.0f : 0.0f);
    *shade = s.Channel(image->Texels8, 8, 3) * 10.0f / 255.0f;
    for (int k = 0; k < 3; ++k) skyColour[k] = s.Channel(image->Texels8, 8, 4 + k);
  }
  return 1;
}
