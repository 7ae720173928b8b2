/*
 * Steers the shared CurrentView from held keys and mouse events, and casts screen positions onto a
 * horizontal plane. Position is changed in place, but turning by mouse touches only Heading and
 * Pitch, so SetViewDirectionFromAngles has to run afterwards to bring Direction and DistanceFactor
 * up to date. The left drag is built on the same ray cast that picks ground points. Overhead
 * zooming relies on Direction pointing from the target back to the eye.
 */
#include "graphics/free_camera.h"

#include <cmath>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/camera_filters.h"
#include "graphics/view.h"

int FreeCameraMode = 0;
int32_t FreeCameraZoom = 65536;
int32_t FreeCameraDragHeight = 0;

// With 65536 units to a turn, as the heading's wrap has it, 15474 is about 85 degrees, so the view
// never reaches the vertical, where its horizontal direction would vanish.
enum { PitchLimit = 15474, KeyPageUp = 260, KeyPageDown = 261 };

void SetViewDirectionFromAngles() {
  View& v = *CurrentView;
  v.DistanceFactor = FreeCameraZoom;
  FixedMatrix m;
  FixedRotationZX(m, (uint32_t)v.Heading, (uint32_t)v.Pitch);
  FixedMatrixTimesVec(m, FixedVec{0, 65536, 0}, v.Direction);
}

int GetScreenRay(int mouseX, int mouseY, int32_t height, FixedVec* out) {
  FixedVec eye, dir;
  GetCameraPose(&eye, &dir);
  const float w = DisplayWidth > 0 ? (float)DisplayWidth : 1.0f, h = (float)DisplayHeight;
  // Width of the picture at distance 1: an EditorFOV of 90 gives 2 * tan(45 degrees) = 2. Both
  // axes are divided by the width, so the angle is horizontal; at 800 by 600 the top edge gets y =
  // 0.75.
  const float f = 2.0f * std::tan(3.1415927f / 360.0f * Config::EditorFOV);
  const float x = ((float)mouseX - w / 2.0f) / w * f, y = (h / 2.0f - (float)mouseY) / w * f;
  const float n = std::sqrt(x * x + y * y + 1.0f);
  Matrix3 basis;
  GetDirectionBasis(dir, &basis);
  Vec3 ray;
  basis.TimesVec(Vec3{x / n, y / n, 1.0f / n}, ray);
  // Rays level, rising or barely falling are refused, since the division below would send the
  // point extremely far away. The caller's out stays untouched then.
  if (!(ray.z < -0.02f)) return 0;
  // The subtraction is done in double because two 32-bit heights could overflow. An eye 10 m up
  // with ray.z = -0.5 gives -1310720; subtracting ray.x = 0.5 times that moves x by +10 m.
  const float drop = (float)(eye.z - (double)height) / ray.z;  // 16.16, negative
  *out = FixedVec{RoundToInt(eye.x - ray.x * drop), RoundToInt(eye.y - ray.y * drop), height};
  return 1;
}

int GetMouseRayFlagged(FixedVec* out, int32_t height) {
  return GetScreenRay(TheMouseEvent.X, TheMouseEvent.Y, height, out);
}

int GetMouseRay(FixedVec* out) { return GetMouseRayFlagged(out, 0); }

void MoveFreeCamera(int32_t* speed) {
  const float dt = (float)FrameElapsed / 1000.0f;
  // The power of the elapsed seconds makes the change independent of the frame rate: half a second
  // held doubles the speed.
  if (KeyDown[KeyPageUp]) *speed = RoundToInt(*speed * std::pow(4.0, dt));
  if (KeyDown[KeyPageDown]) *speed = RoundToInt(*speed * std::pow(0.25, dt));
  const int overhead = FreeCameraMode == 2;
  double used = *speed;
  if (overhead && ShiftHeld) used *= 16.0;
  const int right = ArrowHeld[0], left = ArrowHeld[1], down = ArrowHeld[2], up = ArrowHeld[3];
  FixedVec eye, dir;
  // Ctrl turns up and down into height changes by ratio, and the return keeps the same keys from
  // also moving the eye sideways.
  if (overhead && CtrlHeld) {
    if (!up && !down) return;
    GetCameraPose(&eye, &dir);
    if (up) eye.z = RoundToInt(eye.z * std::pow(4.0, dt));
    if (down) eye.z = RoundToInt(eye.z * std::pow(0.25, dt));
    CurrentView->Position = eye;
    return;
  }
  const double ahead = (up ? dt : 0.0) - (down ? dt : 0.0), side = (right ? dt : 0.0) - (left ? dt : 0.0);
  if (!up && !down && !right && !left) return;
  GetCameraPose(&eye, &dir);
  if (overhead) {
    const double height = eye.z / 65536.0;
    // Speed grows with height so that the ground passes at a similar pace on screen: at 50 m the
    // factor is 100, and below 1 m it stays 2.
    used *= 2.0 * (height > 1.0 ? height : 1.0);
  }
  const double hx = -(double)dir.x, hy = -(double)dir.y, hn = std::sqrt(hx * hx + hy * hy);
  // A view straight down has no horizontal direction to move along, and the divisions below need a
  // nonzero length.
  if (hn == 0.0) return;
  const double fx = hx / hn, fy = hy / hn;  // along the view, and (fy, -fx) to its right
  eye.x = RoundToInt(eye.x + used * (fx * ahead + fy * side));
  eye.y = RoundToInt(eye.y + used * (fy * ahead - fx * side));
  CurrentView->Position = eye;
}

// Overhead zoom by the factor: along the view towards the ground point, or
// by scaling the zoom value.
static void ZoomOverhead(double factor) {
  View& v = *CurrentView;
  // Direction.z below 1/128 means a nearly level view, for which the division by dz would put the
  // ground point far off.
  if (std::abs(v.Direction.z) <= 512) return;
  const double dx = v.Direction.x / 65536.0, dy = v.Direction.y / 65536.0, dz = v.Direction.z / 65536.0;
  if (Config::EditorOptions & 1) {
    const double t = v.Position.z / dz;  // the eye lies t along Direction from the ground point
    const double gx = v.Position.x - dx * t, gy = v.Position.y - dy * t, gz = v.Position.z - dz * t;
    v.Position = FixedVec{RoundToInt(gx + (v.Position.x - gx) * factor), RoundToInt(gy + (v.Position.y - gy) * factor),
                          RoundToInt(gz + (v.Position.z - gz) * factor)};
    return;
  }
  const int32_t zoom = RoundToInt(FreeCameraZoom * factor);
  // The eye moves along Direction by the change in zoom: from 65536 to 69632 it backs off by 4096
  // units.
  const double move = (double)(zoom - FreeCameraZoom);
  FreeCameraZoom = zoom;
  v.Position = FixedVec{RoundToInt(v.Position.x + dx * move), RoundToInt(v.Position.y + dy * move),
                        RoundToInt(v.Position.z + dz * move)};
}

void TurnCameraByMouse(const MouseEvent* e) {
  View& v = *CurrentView;
  if (e->Right && !e->Left && !CtrlHeld) {
    const int sign = Config::ScreenOptions & 0x10 ? -1 : 1;
    // The mask wraps both ways: 10 - 36 = -26 becomes 65510.
    v.Heading = (v.Heading + sign * e->DX * 36) & 0xFFFF;
    int pitch = v.Pitch - sign * e->DY * 18;
    const int low = FreeCameraMode == 1 ? 0 : -PitchLimit;
    v.Pitch = pitch < low ? low : pitch > PitchLimit ? PitchLimit : pitch;
  }
  if (FreeCameraMode != 2) return;
  if (e->Wheel == 1 || e->Wheel == 2) {
    // The factors are about 16/17 and exactly 17/16, so a step in and a step out nearly cancel.
    ZoomOverhead(e->Wheel == 1 ? 61680.0 / 65536.0 : 0x11000 / 65536.0);
  } else if (e->Right && e->Left && e->DY && DisplayHeight > 0) {
    // In a window 600 high, a DY of 10 gives 630 / 600 = 1.05.
    ZoomOverhead((double)(DisplayHeight + 3 * e->DY) / DisplayHeight);
  } else if (e->Left && !e->Right && (e->DX || e->DY)) {
    FixedVec before, now;
    // Both rays start from the same eye, so shifting it by before minus now keeps the grabbed
    // point under the mouse. If either ray misses the plane, the view stays put.
    if (GetScreenRay(e->X - e->DX, e->Y - e->DY, FreeCameraDragHeight, &before) &&
        GetScreenRay(e->X, e->Y, FreeCameraDragHeight, &now)) {
      v.Position.x = WrapAdd(v.Position.x, WrapSub(before.x, now.x));
      v.Position.y = WrapAdd(v.Position.y, WrapSub(before.y, now.y));
    }
  }
}
