/*
 * Draws a closed driving path as a ribbon of quads with the cars on top, turned so the view looks
 * up the screen. DrawPathMap checks its input, builds one MapFrame from the path's extent and the
 * view, and places every ribbon point through it. Markers rebuild the same frame from the same
 * path, which is what keeps them on the ribbon. Everything is queued as filled quads and flushed
 * twice, ribbon first and markers second.
 */
#include "race/path_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "physics/car.h"
#include "race/race.h"
#include "race/track_path.h"
#include "ui/panels.h"
#include "world/world.h"

namespace {

constexpr uint32_t FinishColour = 0xFFFFFF80u, SplitColour = 0xFFE0E0E0u;
constexpr uint32_t HumanColour = 0xFFF0E020u, ComputerColour = 0xFF20B0F0u;
constexpr uint32_t HumanBehindColour = 0xFFF08000u, ComputerBehindColour = 0xFF3030F0u;
constexpr uint32_t ViewedColour = 0xFF20E020u;
constexpr float MarkerSize = 0.015f;

float Aspect() {
  // A 1920 x 1080 display gives 0.5625, and a third of that, 0.1875, over three screens. Without a
  // known display size 4:3 is assumed.
  const float aspect = DisplayWidth > 0 && DisplayHeight > 0 ? (float)DisplayHeight / (float)DisplayWidth : 0.75f;
  return TripleScreenFlag ? aspect / 3.0f : aspect;
}

// A world point (16.16) on the map.
struct MapFrame {
  float fx, fy;          // the view's forward direction, normalised
  float cx, cy;          // the map's centre on screen
  float scaleX, scaleY;  // screen units a metre
  int32_t ox, oy;        // the path's extent centre
  void Place(int32_t x, int32_t y, float* sx, float* sy) const {
    // The subtraction is done in 64 bits before scaling to metres, so points at opposite ends of
    // the 16.16 range do not overflow.
    const float dx = (float)(((int64_t)x - ox) / 65536.0), dy = (float)(((int64_t)y - oy) / 65536.0);
    // Facing +y (0, 1), right is dx and ahead is dy. Ahead is subtracted from the screen's y
    // because that grows downwards.
    const float right = dx * fy - dy * fx, ahead = dx * fx + dy * fy;
    *sx = cx + right * scaleX;
    *sy = cy - ahead * scaleY;
  }
};

// A filled quad whichever way round its corners run (the screen batch
// draws only one winding).
void QueueQuadEitherWay(float x[4], float y[4], uint32_t colour) {
  const float cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  // Swapping corners 1 and 3 reverses the winding and keeps the same outline. The caller's arrays
  // are changed by it.
  if (cross < 0.0f) {
    std::swap(x[1], x[3]);
    std::swap(y[1], y[3]);
  }
  QueueFilledQuad(x, y, colour);
}

int IsComputer(const PlayerInfo& info) { return info.Kind == PlayerInfo::LocalAI || info.Kind == PlayerInfo::RemoteAI; }

}  // namespace

uint32_t MapNodeColour(uint32_t colour, const TrackPath* timing, int node) {
  if (!timing) return colour;
  // The finish is tested first, so it wins if a split shares its node. Negative split entries are
  // skipped.
  if (node == timing->FinishNode) return FinishColour;
  for (int s : timing->SplitNodes)
    if (s >= 0 && node == s) return SplitColour;
  return colour;
}

void DrawMapMarker(const TrackPath* path, const Car* car, float forwardX, float forwardY, float scaleX, float scaleY,
                   float centreX, float centreY, uint32_t colour) {
  if (!path || !car) return;
  const MapFrame frame{forwardX, forwardY, centreX, centreY, scaleX, scaleY, path->ExtentX, path->ExtentY};
  float x, y;
  frame.Place(car->Position.x, car->Position.y, &x, &y);
  // The car's heading against the view's, a quarter turn making "ahead" up.
  const float* m = car->Orientation.m;
  const float heading = std::atan2(m[4], m[1]) - std::atan2(forwardY, forwardX);
  // A square turned by the heading, as tall on the display as it is wide.
  const float angle = heading + 1.5707963f, radius = MarkerSize * 1.41421356f;
  float qx[4], qy[4];
  for (int k = 0; k < 4; ++k) {
    // The corners lie a quarter turn apart, starting 45 degrees off the heading. For a car
    // pointing the same way as the view they fall 0.015 above and below the centre.
    const float a = angle - 0.78539816f + 1.5707963f * (float)k;
    // scaleX / scaleY is the display's aspect when called from DrawPathMap; it narrows the x
    // offsets so that the marker looks square.
    qx[k] = x + std::cos(a) * radius * scaleX / scaleY;
    qy[k] = y - std::sin(a) * radius;
  }
  QueueQuadEitherWay(qx, qy, colour);
}

void DrawPathMap(const TrackPath* path, const Vec3& viewForward, float x, float y, float size, uint32_t colour,
                 int step, const Car* viewedCar, int orderLimit) {
  if (!path || path->NodeCount <= 0 || !path->Nodes) return;
  // Both flags are required: the ribbon's last quad joins the end to the start, which only suits a
  // closed path.
  if ((path->Flags & (TrackPath::Closed | TrackPath::Driving)) != (TrackPath::Closed | TrackPath::Driving)) return;
  const float length = std::sqrt(viewForward.x * viewForward.x + viewForward.y * viewForward.y);
  // A view straight up or down has no horizontal direction to turn the map by. Written with the
  // negation, the test also rejects NaN, as do the two below.
  if (!(length >= 0.0001f)) return;
  const float radius = path->ExtentRadius / 65536.0f;
  if (!(radius > 0.0f) || !(size > 0.0f)) return;
  // A step of 0 or less would keep the node loop from ever ending.
  if (step < 1) step = 1;
  // The path's extent radius is fitted to the half-size: size 0.1 and a radius of 500 m give
  // 0.0002 screen units a metre.
  const float aspect = Aspect(), scale = size / radius;
  MapFrame frame{viewForward.x / length, viewForward.y / length, x + size * aspect, y + size,
                 scale * aspect, scale, path->ExtentX, path->ExtentY};
  // Node colours are used only when every node is visited; a larger step could jump over the
  // finish or a split.
  const TrackPath* timing = CurrentWorld && CurrentWorld->Path && step == 1 ? CurrentWorld->Path : nullptr;
  // The ribbon: a pair of points either side of every step-th node.
  float firstX[2] = {}, firstY[2] = {}, lastX[2] = {}, lastY[2] = {};
  uint32_t lastColour = colour;
  int pairs = 0;
  for (int i = 0; i < path->NodeCount; i += step) {
    const PathNode& n = path->Nodes[i];
    const float middle = 0.333f * (n.LeftOuter + n.RightOuter);
    // The path direction turned a quarter to the right: (0, 1) gives (1, 0).
    const float sideX = n.Direction.y, sideY = -n.Direction.x;
    float px[2], py[2];
    for (int k = 0; k < 2; ++k) {
      const float offset = middle + (k ? 20.0f : -20.0f);
      frame.Place(n.Position.x + (int32_t)std::lround(offset * sideX * 65536.0f),
                  n.Position.y + (int32_t)std::lround(offset * sideY * 65536.0f), &px[k], &py[k]);
    }
    if (pairs) {
      float qx[4] = {lastX[0], px[0], px[1], lastX[1]}, qy[4] = {lastY[0], py[0], py[1], lastY[1]};
      // Each quad takes the colour of the node it starts from, so the finish colour covers the
      // stretch from the finish node to the next. That is why lastColour is updated after the quad
      // is queued.
      QueueQuadEitherWay(qx, qy, lastColour);
    } else {
      for (int k = 0; k < 2; ++k) firstX[k] = px[k], firstY[k] = py[k];
    }
    for (int k = 0; k < 2; ++k) lastX[k] = px[k], lastY[k] = py[k];
    lastColour = MapNodeColour(colour, timing, i);
    ++pairs;
  }
  // With only two pairs the closing quad would cover the one already drawn.
  if (pairs > 2) {
    float qx[4] = {lastX[0], firstX[0], firstX[1], lastX[1]}, qy[4] = {lastY[0], firstY[0], firstY[1], lastY[1]};
    QueueQuadEitherWay(qx, qy, lastColour);
  }
  FlushPanelBatch();
  // The cars, in race order when there is one; the viewed car last.
  const Race* race = CurrentRace;
  if (race) {
    const int ordered = race->OrderCount > 0;
    // Without an order the slots are walked as they stand. The count is capped at MaxSlots, the
    // size of both arrays.
    const int count = ordered ? std::min<int>(race->OrderCount, Race::MaxSlots) : std::min<int>(race->SlotCount, Race::MaxSlots);
    for (int k = 0; k < count; ++k) {
      const int slot = ordered ? race->Order[k] : k;
      // An order entry may name a slot that is no longer in use, so it is checked against the slot
      // count.
      if (slot < 0 || slot >= race->SlotCount) continue;
      const Car* car = CarInSlot(*race, slot);
      if (!car || car == viewedCar) continue;
      const int computer = IsComputer(race->Slots[slot].Info);
      uint32_t c = computer ? ComputerColour : HumanColour;
      // The limit counts from 0: with orderLimit 3 the first three places keep the normal colours.
      // It has no effect without a race order.
      if (ordered && k >= orderLimit && !car->Finished) c = computer ? ComputerBehindColour : HumanBehindColour;
      DrawMapMarker(path, car, frame.fx, frame.fy, frame.scaleX, frame.scaleY, frame.cx, frame.cy, c);
    }
  }
  // The viewed car was skipped in the loop and is queued last, so other markers do not cover it.
  // It is drawn even when there is no race.
  if (viewedCar) DrawMapMarker(path, viewedCar, frame.fx, frame.fy, frame.scaleX, frame.scaleY, frame.cx, frame.cy, ViewedColour);
  FlushPanelBatch();
}
