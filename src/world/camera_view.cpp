// The track-side camera: a camera object of the world placed as the view,
// fixed, aiming and zooming at the target, or plainly looking at it.
#include <cmath>

#include "graphics/view.h"
#include "world/scenery_objects.h"
#include "world/world.h"

static int32_t ToFixed(double metres) {
  const double v = metres * 65536.0;
  return std::isfinite(v) && std::fabs(v) < 2e9 ? (int32_t)std::lround(v) : 0;
}

// The view's direction (towards the eye) for a unit vector the camera looks along.
static FixedVec Backwards(double x, double y, double z) { return FixedVec{ToFixed(-x), ToFixed(-y), ToFixed(-z)}; }

int World::GetCameraView(const FixedVec& point, int camera, float* fov, int* locked) {
  *locked = 0;
  if (camera < 0 || camera >= ObjectCount || !Objects[camera] || Objects[camera]->GetType() != 10) return 0;
  CameraObject& c = *static_cast<CameraObject*>(Objects[camera]);
  View& v = CurrentView ? *CurrentView : MainView;
  const FixedVec eye{c.X, c.Y, ToFixed(c.Height)};
  const double dx = ((double)point.x - eye.x) / 65536, dy = ((double)point.y - eye.y) / 65536,
               dz = ((double)point.z - eye.z) / 65536;
  const double ground = std::hypot(dx, dy), distance = std::sqrt(ground * ground + dz * dz);
  c.TargetDistance = (float)distance;
  *fov = c.ZoomAt((float)distance);
  if (c.FixedDirection()) {
    const double h = std::isfinite(c.Heading) ? c.Heading : 0, p = std::isfinite(c.Pitch) ? c.Pitch : 0;
    v.Position = eye;
    v.Direction = Backwards(-std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p));
    *locked = 1;
    return 1;
  }
  // Straight above or below the camera, or at it, there is no direction to
  // look along: the view stays.
  if (std::fabs(dz) / 16 >= ground || distance * 65536 < 256) return 1;
  v.Position = eye;
  v.Direction = Backwards(dx / distance, dy / distance, dz / distance);
  *locked = c.ZoomsByDistance() ? 1 : 0;
  return 1;
}
