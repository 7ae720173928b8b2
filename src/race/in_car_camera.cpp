// The in-car camera of views 3 and 4 and of the mirror: the driver's eye
// from the pose and the seat, the head turned by the look yaw, the mouse or
// the angles the remote controller sets, leaning into the look and shifted
// and tilted by the car's acceleration.
#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/view.h"
#include "input/local_controls.h"
#include "physics/car.h"
#include "physics/car_driver.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "race/game_session.h"
#include "race/session_camera.h"
#include "screens/custom_views.h"

namespace {

// a x b for row-major 3 x 3 matrices.
Matrix3 Times(const Matrix3& a, const Matrix3& b) {
  // The product is built in its own matrix, so a caller may assign it back to one of the factors.
  Matrix3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[3 * r + c] = a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
  return out;
}

// Each of these turns goes on the right of an orientation, so it turns about the axes already
// turned so far, not the world's.
Matrix3 AboutRight(float a) {  // a positive angle raises the forward axis
  const float c = std::cos(a), s = std::sin(a);
  return Matrix3{{1, 0, 0, 0, c, -s, 0, s, c}};
}

Matrix3 AboutUp(float a) {  // a positive angle turns the forward axis left
  const float c = std::cos(a), s = std::sin(a);
  return Matrix3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

// A positive angle tips the up axis towards the right one: the up column becomes (s, 0, c).
Matrix3 AboutForward(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Matrix3{{c, 0, s, 0, 1, 0, -s, 0, c}};
}

int InCarView() { return ViewMode == 3 || ViewMode == 4; }

// NaN fails both comparisons and comes out unchanged, which is why SetHeadLookAngles tests its
// input for finite values first.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The yaw and pitch the mouse gives in "Steer Look " 2 and 3.
void MouseLook(const GameSession& s, float* yaw, float* pitch) {
  // On this return yaw and pitch keep the values the caller put in; the size test also keeps zero
  // out of the divisions below.
  if (!s.CursorHidden || DisplayWidth <= 0 || DisplayHeight <= 0) return;
  const int mx = TheMouseEvent.X, my = TheMouseEvent.Y;
  // The distance from the middle becomes -1..1 at the edges, negated because a negative yaw turns
  // right. At width 1920, X 1440 and an amount of 1, x is -0.5.
  const float x = Clamp(-(float)(mx - DisplayWidth / 2) * (2.0f / (float)DisplayWidth) * Config::SteerLookAmount, -1, 1);
  *yaw = s.LookYaw + Pi * ApplyResponseCurve(x, Config::SteerLookReduce);
  if (Config::SteerLook != 3) return;
  // Unlike the yaw, which adds to LookYaw, this pitch replaces the one passed in.
  const float y =
      Clamp(-(float)(my - DisplayHeight / 2) * (2.0f / (float)DisplayHeight) * Config::SteerLookAmount, -1, 1);
  *pitch = Pi / 8 * ApplyResponseCurve(y, Config::SteerLookReduce);
}

// The custom view's draw value in use: draw look while looking aside.
int CustomDrawValue(const GameSession& s) {
  // -1 in DrawLook means that looking aside has no value of its own, so DrawMain holds.
  return s.LookDirection != 0 && CustomView.DrawLook != -1 ? CustomView.DrawLook : CustomView.DrawMain;
}

// Inside the box of the car's contact points, 0.2 m in from every edge.
int EyeInsideBody(const Car& car, const Vec3& eye) {
  if (!car.Wheels || car.WheelCount <= 0) return 0;
  // Length comes from the wheels, width from HalfWidth, and height is not tested. Wheels from -1.2
  // to 1.4 with a half width of 0.85 accept y between -1.0 and 1.2 and x within 0.65 of the
  // middle.
  float rear = car.Wheels[0].Position.y, front = rear;
  for (int i = 1; i < car.WheelCount; ++i) {
    rear = std::fmin(rear, car.Wheels[i].Position.y);
    front = std::fmax(front, car.Wheels[i].Position.y);
  }
  return std::fabs(eye.x) < car.HalfWidth - 0.2f && rear + 0.2f < eye.y && eye.y < front - 0.2f;
}

}  // namespace

// Works out the axes first, because the eye's lean and shift need the yaw and the weight w found
// there, then the eye in car axes, then both in 16.16. A mirror call leaves the session's head
// angles and draw mode as they are.
void PlaceInCarCamera(GameSession* session, int mirror) {
  Car* car = session ? session->ViewedCar : nullptr;
  if (!car || !CurrentView) return;
  View& view = *CurrentView;
  const Matrix3& e = car->Orientation;  // columns: right, forward, up
  Matrix3 o = e;
  float w = 0.0f;
  float ar = 0.0f, af = 0.0f, au = 0.0f;
  int response = 0;
  if (mirror) {
    o = Times(e, AboutUp(Pi));
  } else {
    session->ViewPitch = ViewMode == 4 ? CustomView.Pitch : CustomView.InCarPitch;
    response = ViewMode == 3 || (ViewMode == 4 && CustomView.AccelerationShift == 1);
    Matrix3 base = e;
    if (response) {
      // The arctangent bounds the response: 1 gives 0.785, and however large the value, the result
      // stays below 1.571.
      ar = std::atan(car->GForce[0]);
      af = std::atan(car->GForce[1]);
      au = std::atan(car->GForce[2]);
      // VPGTilt is in degrees per unit: a difference of 0.5 with a setting of 2 tilts by 1 degree.
      // It goes into base, before the head turns, so the tilt stays about the car's right axis
      // wherever the driver looks.
      if (Config::VPGTilt > 0.001f) base = Times(e, AboutRight((af - au) * Config::VPGTilt * Pi / 180.0f));
    }
    float yaw = session->LookYaw, pitch = session->ViewPitch, roll = 0.0f;
    if (session->HeadLookOn) {
      // FrameStep is turned from milliseconds into seconds. The filters move on with each call
      // that is not for the mirror, so a second such call in one frame would hurry the head.
      for (SmoothValue& f : session->HeadFilters) f.Advance((float)FrameStep / 1000.0f);
      yaw = session->HeadFilters[0].Value;
      pitch = session->HeadFilters[1].Value;
      roll = session->HeadFilters[2].Value;
    } else if (Config::SteerLook == 2 || Config::SteerLook == 3) {
      MouseLook(*session, &yaw, &pitch);
    }
    session->HeadYaw = yaw;
    session->HeadPitch = pitch;
    session->HeadRoll = roll;
    // The order matters: yaw about the car's up axis, pitch about the right axis that yaw has
    // turned, roll about the final line of sight. Pitching first would lean the horizon when
    // looking aside.
    o = Times(Times(Times(base, AboutUp(yaw)), AboutRight(pitch)), AboutForward(roll));
    // The weight is 1 looking ahead, 0.5 looking square to the side and 0 looking straight back.
    w = 1.0f - std::fabs(yaw) / Pi;
  }
  // The eye in car axes (metres).
  Vec3 eye{};
  if (DriverAnimationsOn && !car->SteerAnimation) car->LoadDriverAnimations();
  if (car->DriverPose && !Config::DisableAnimView && ViewMode != 4) eye = car->PoseDriver();
  // The seat is stored for one side of the car, so left-hand drive flips its x.
  eye.x += car->LeftHandDrive ? -car->SeatPosition.x : car->SeatPosition.x;
  eye.y += car->SeatPosition.y;
  eye.z += car->SeatPosition.z;
  if (mirror) {
    eye.x = 0.0f;
    eye.y += 1.0f;
    eye.z += 0.1f;
  } else {
    if (ViewMode == 3) {
      // A positive yaw looks left, so x falls: one radian moves the eye 4 cm to the left.
      eye.x -= session->HeadYaw * 0.04f;
      const float factor = FovFactor > 0.0f ? FovFactor : 2.0f;
      // Moves the eye forward as the head turns away. Looking straight back, a factor of 1 gives
      // 0.15 m and a factor of 2 gives 0.025 m.
      eye.y += (0.25f / factor - 0.1f) * (1.0f - w);
    } else {
      // The sideways offset replaces the seat's x and so counts from the car's middle, while the
      // other two add to the seat.
      eye.x = CustomView.Offset[0];
      eye.y += CustomView.Offset[1];
      eye.z += CustomView.Offset[2];
      // Tested before the acceleration shift goes in, so hard braking cannot flip the result.
      session->EyeInsideCar = EyeInsideBody(*car, eye);
      const int draw = CustomDrawValue(*session);
      session->OwnCarDrawMode = draw == 2 ? (session->EyeInsideCar ? 4 : 3) : draw;
    }
    if (response) {
      // The shift runs against the acceleration and fades with w as the head turns away.
      eye.x -= Config::VPGRight * w * ar;
      eye.y -= Config::VPGForward * w * af;
      eye.z -= Config::VPGVertical * w * au;
    }
  }
  Vec3 offset;
  // Turned by the car's own axes and not by o, so turning the head does not swing the eye around
  // the car.
  e.TimesVec(eye, offset);
  view.Position = FixedVec{WrapAdd(car->Position.x, RoundToInt(offset.x * 65536.0)),
                           WrapAdd(car->Position.y, RoundToInt(offset.y * 65536.0)),
                           WrapAdd(car->Position.z, RoundToInt(offset.z * 65536.0))};
  view.DistanceFactor = 65536;
  const float* m = o.m;
  auto fixed = [](float v) { return RoundToInt(v * 65536.0); };
  // The matrix o holds right, forward, up in its columns; the view takes right, up, forward.
  SetFixedMatrix(view.Axes, fixed(m[0]), fixed(m[3]), fixed(m[6]),  // right
                 fixed(m[2]), fixed(m[5]), fixed(m[8]),             // up
                 fixed(m[1]), fixed(m[4]), fixed(m[7]));            // forward
  view.HasAxes = 1;
  // Direction is the forward axis negated, so it must change together with Axes.
  view.Direction = FixedVec{-fixed(m[1]), -fixed(m[4]), -fixed(m[7])};
}

// Sets targets for the filters; the angles reach the view when PlaceInCarCamera next advances
// them. A time of zero jumps there at once.
void SetHeadLookAngles(float yaw, float pitch, float roll, float time) {
  GameSession* s = TheSession;
  if (!s || !InCarView()) return;
  // Angles from outside: anything not finite changes nothing.
  if (!std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(roll) || !std::isfinite(time)) return;
  // From here on the filters replace both the look yaw and the mouse, until ResetHeadLook.
  s->HeadLookOn = 1;
  const float to[3] = {Clamp(yaw, -Pi, Pi), Clamp(pitch, -Pi / 2, Pi / 2), Clamp(roll, -Pi / 2, Pi / 2)};
  for (int i = 0; i < 3; ++i) {
    if (time != 0.0f) s->HeadFilters[i].Plan(to[i], 0.0f, time);
    else s->HeadFilters[i].Init(to[i], 0.0f);
  }
}

// Gives the angles the camera last used, not the targets still being approached, and zeros outside
// views 3 and 4.
void GetHeadLookAngles(float* yaw, float* pitch, float* roll) {
  const GameSession* s = TheSession;
  const int on = s && InCarView();
  *yaw = on ? s->HeadYaw : 0.0f;
  *pitch = on ? s->HeadPitch : 0.0f;
  *roll = on ? s->HeadRoll : 0.0f;
}

// The filters go to zero as well, so a later planned turn does not start from an old angle.
void ResetHeadLook() {
  GameSession* s = TheSession;
  if (!s || !InCarView()) return;
  s->HeadLookOn = 0;
  s->HeadYaw = s->HeadPitch = s->HeadRoll = 0.0f;
  for (SmoothValue& f : s->HeadFilters) f.Init(0.0f, 0.0f);
}

// Restarts the filters from the angles now in view, whether they came from the mouse, the look yaw
// or the remote controller. HeadLookOn is left alone.
void ResetHeadLookFilters() {
  GameSession* s = TheSession;
  if (!s || !InCarView()) return;
  s->HeadFilters[0].Init(s->HeadYaw, 0.0f);
  s->HeadFilters[1].Init(s->HeadPitch, 0.0f);
  s->HeadFilters[2].Init(s->HeadRoll, 0.0f);
}

int IsHeadLookActive() { return TheSession && InCarView() ? TheSession->HeadLookOn : 0; }

// Bit 0 of the clock settings stands for the cockpit dashboard. The custom view also needs draw
// value 2, the one that can show the car from within.
int IsDashboardShown() {
  if (!TheSession) return 0;
  if (ViewMode == 3) return Config::ClocksInternal & 1;
  if (ViewMode == 4) return CustomDrawValue(*TheSession) == 2 && (CustomView.ClocksMode & 1);
  return 0;
}
