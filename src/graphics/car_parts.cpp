/*
 * Draws the suspension links as lit tubes whose ends are model points, computed strut points or
 * one of each. DrawCarParts sets the highlight vectors, works out the struts of both sides once
 * and then goes through the links. EndPoint turns a link's end number into a point: from 0 up it
 * is an index into CarPoints, from -6 to -1 a strut point. An end that can't be found drops its
 * tube. The view matrix and the Specular flag are changed for the run and put back after the
 * flush.
 */
#include "graphics/car_parts.h"

#include <cmath>

#include "graphics/model_draw_calls.h"
#include "graphics/tube_draw.h"
#include "graphics/vertex_lighting.h"
#include "physics/axle.h"
#include "physics/car.h"
#include "physics/wheel.h"

namespace {

enum { FormulaType = 4, F1Type = 10 };

FixedVec ToFixed(const Vec3& v) {
  return FixedVec{(int32_t)std::lround(v.x * 65536.0f), (int32_t)std::lround(v.y * 65536.0f),
                  (int32_t)std::lround(v.z * 65536.0f)};
}

FixedVec Mirrored(const FixedVec& p) { return FixedVec{-p.x, p.y, p.z}; }

// The computed strut points of one side: [axle][0 lower, 1 upper, 2 hub].
struct StrutPoints {
  FixedVec Point[2][3];
  bool Present[2];
};

StrutPoints StrutsOfSide(const Car& car, bool left) {
  StrutPoints s{};
  for (int i = 0; i < car.WheelCount; ++i) {
    const Wheel& w = car.Wheels[i];
    const int axle = w.AxleIndex == 0 ? 0 : 1;
    const uint32_t bit = axle == 0 ? DefLinkRightEnd : DefLinkLeftEnd;  // rear bit 12, front bit 11
    // The first wheel found on a side fills its axle; the axle stays absent when its flag is off.
    if (!(car.DefFlags & bit) || (w.Position.x < 0) != left || s.Present[axle]) continue;
    GetStrutSegment(car, w, &s.Point[axle][0], &s.Point[axle][1], &s.Point[axle][2]);
    s.Present[axle] = true;
  }
  return s;
}

// A link end: a model point (mirrored on the left side) or a computed one.
bool EndPoint(const Car& car, const StrutPoints& s, int end, bool mirror, FixedVec* out) {
  if (end >= 0) {
    if (end >= car.CarPointCount) return false;
    *out = mirror ? Mirrored(car.CarPoints[end].Position) : car.CarPoints[end].Position;
    return true;
  }
  if (end < -6) return false;
  // End -6 is the hub of axle 0 and -5 the hub of axle 1; -4 and -3 are the lower and upper points
  // of axle 0, -2 and -1 those of axle 1.
  static const int AxleOf[6] = {0, 1, 0, 0, 1, 1};   // ends -6 .. -1
  static const int PartOf[6] = {2, 2, 0, 1, 0, 1};
  const int k = end + 6;
  if (!s.Present[AxleOf[k]]) return false;
  *out = s.Point[AxleOf[k]][PartOf[k]];
  return true;
}

}  // namespace

void GetStrutSegment(const Car& car, const Wheel& wheel, FixedVec* lower, FixedVec* upper, FixedVec* hub) {
  const Axle& axle = car.Axles[wheel.AxleIndex == 0 ? 0 : 1];
  const Vec3& h = wheel.HubPoint;
  const Vec3& k = wheel.KingpinAxis;
  const float l = axle.StrutLength;
  *hub = ToFixed(h);
  *lower = ToFixed(Vec3{h.x - l * k.x, h.y - l * k.y, h.z - l * k.z});
  *upper = ToFixed(Vec3{h.x + l * k.x, h.y + l * k.y, h.z + l * k.z});
}

void DrawCarParts(const Car& car, FixedTransform& viewTransform, const FixedVec& viewPosition, int always, int near) {
  FixedVec e;
  GetNormalisedFixedVec(viewPosition, e);
  const FixedVec& l = CurrentLights.LightDirection;
  const FixedVec& up = CurrentLights.AmbientDirection;
  // e points from the camera to the car, so subtracting it adds the direction back to the eye. One
  // half vector serves all the tubes.
  GetNormalisedFixedVec(FixedVec{l.x - e.x, l.y - e.y, l.z - e.z}, CurrentLights.HalfVector);
  GetNormalisedFixedVec(FixedVec{up.x - e.x, up.y - e.y, up.z - e.z}, CurrentLights.SecondHighlightDirection);
  CurrentLights.Specular = 1;
  SetViewMatrixIdentity();
  Set3DMaterial(nullptr);
  const StrutPoints left = StrutsOfSide(car, true), right = StrutsOfSide(car, false);
  const bool flatType = car.TypeIndex == FormulaType || car.TypeIndex == F1Type;
  for (int i = 0; i < car.CarLinkCount; ++i) {
    const CarLink& link = car.CarLinks[i];
    if (!always && !(link.Flags & 1)) continue;
    const float radius = link.Strength;
    // The same point at both ends means a tube straight across the car to the mirrored point.
    if (link.A == link.B) {
      if (link.A < 0 || link.A >= car.CarPointCount) continue;
      const FixedVec& p = car.CarPoints[link.A].Position;
      DrawTube(viewTransform, p, Mirrored(p), radius, 0, near);
    } else if (link.A >= 0 && link.B >= 0) {
      FixedVec a, b;
      if (!EndPoint(car, left, link.A, false, &a) || !EndPoint(car, left, link.B, false, &b)) continue;
      DrawTube(viewTransform, a, b, radius, 0, near);
      DrawTube(viewTransform, Mirrored(a), Mirrored(b), radius, 0, near);
    } else {
      // Links to a hub stay round even on the two flat types.
      const bool hubEnd = link.A == -6 || link.A == -5 || link.B == -6 || link.B == -5;
      const int flat = flatType && !hubEnd;
      // Model points are used as stored for the right side, and side 0, the left, mirrors them.
      for (int side = 0; side < 2; ++side) {
        const StrutPoints& s = side == 0 ? left : right;
        FixedVec a, b;
        if (!EndPoint(car, s, link.A, side == 0, &a) || !EndPoint(car, s, link.B, side == 0, &b)) continue;
        DrawTube(viewTransform, a, b, radius, flat, near);
      }
    }
  }
  Flush3DBatch();
  RestoreViewMatrix();
  CurrentLights.Specular = 0;
}
