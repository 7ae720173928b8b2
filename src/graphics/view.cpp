/*
 * Turns the current view's position and direction into what drawing needs: the fixed-point camera
 * matrix, the projection, the clip planes, the float view matrix and the lights in camera axes.
 * UpdateViewMatrix builds the camera rows and then goes through SetFullScreenView to SetupView,
 * which derives the rest from them. Much of the result lives in globals that describe one view at
 * a time, so after a change of CurrentView they are stale until UpdateViewMatrix runs. Camera axes
 * are x right, y up and z forward.
 */
#include "graphics/view.h"

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/draw_batches.h"
#include "graphics/transforms.h"
#include "graphics/vertex_lighting.h"
#include "screens/garage_view.h"
#include "ui/soft_fill.h"
#include "world/world.h"

View MainView{};
View* CurrentView = &MainView;
FixedTransform CameraMatrix{{{65536, 0, 0, 0, 65536, 0, 0, 0, 65536}}, {0, 0, 0}};
// In the order left, right, bottom, top, in camera axes.
FixedVec ClipPlanes[4]{};
Vec3 LightDirectionFloat{}, AmbientDirectionFloat{};
uint8_t AmbientBase[3]{};
int32_t AmbientRange[3]{};
SoftFillView SoftFillClip{};

// The unrolled camera rows of the last view that was not vertical.
static FixedMatrix LastCameraRows = {{65536, 0, 0, 0, 65536, 0, 0, 0, 65536}};

// Clears the whole view and makes it the current one. The width factor given here lasts until
// SetupView replaces it with one from FovFactor.
void View::Init(const FixedVec& position, const FixedVec& direction, int32_t widthFactor, int32_t distanceFactor,
                const FixedVec& lightDirection) {
  *this = View{};
  Position = position;
  Direction = direction;
  WidthFactor = widthFactor;
  DistanceFactor = distanceFactor;
  GetNormalisedFixedVec(lightDirection, WorldLightDirection);
  Heading = 0xE800;
  Pitch = 0x0C00;
  SetColour4(&SunColour, 255, 255, 255);
  LightColour[0] = LightColour[1] = LightColour[2] = 255;
  Floats[2] = 1.0f;
  SchemeFactor = 0.3f;
  SchemeDistance = 400 << 16;
  CurrentView = this;
}

void View::UpdateLightColours() {
  SunColour = Config::SunColour;
  // The intensity in 16.16: 1.5 is 98304 and turns a sun channel of 200 into 300. Values above 255
  // are kept, as the vertex lighting caps its own result.
  const int64_t k = RoundToInt((double)Config::SunIntensity * 65536.0);
  const uint8_t sun[3] = {SunColour.R, SunColour.G, SunColour.B};
  const uint8_t sky[3] = {SkyHighColour.R, SkyHighColour.G, SkyHighColour.B};
  const uint8_t ground[3] = {GroundColour.R, GroundColour.G, GroundColour.B};
  for (int i = 0; i < 3; i++) {
    LightColour[i] = (int32_t)(sun[i] * k / 65536);
    SkyColour[i] = sky[i];
    // Ground 100 gives a base of 127, and 220 would give 280 and is capped to fit the byte. With
    // sky 180 the range is 102; it turns negative where the ground is brighter than the sky.
    int base = ground[i] * 255 / 200;
    AmbientBase[i] = (uint8_t)(base > 255 ? 255 : base);
    AmbientRange[i] = (SkyColour[i] - ground[i]) * 255 / 200;
  }
  // Another view's colours reach CurrentLights when that view is set up.
  if (CurrentView == this) UseViewLights();
}

void UseViewLights() {
  const View& v = *CurrentView;
  ViewLightSet& l = CurrentLights;
  l.WorldLightDirection = v.WorldLightDirection;
  l.LightDirection = v.LightDirection;
  l.AmbientDirection = v.AmbientDirection;
  l.HalfVector = v.HalfVector;
  l.SecondHighlightDirection = v.HighlightDirection;
  l.Specular = v.Specular;
  for (int i = 0; i < 3; i++) {
    l.LightColour[i] = v.LightColour[i];
    l.SecondHighlightColour[i] = v.HighlightColour[i];
    l.AmbientBase[i] = AmbientBase[i];
    l.AmbientRange[i] = AmbientRange[i];
  }
}

// Rows of the camera for direction d (towards the eye); 0 when d is vertical.
static int CameraRows(const FixedVec& d, FixedMatrix& rows) {
  // h is the horizontal length of d, and s and c are the sine and cosine of its heading. For d =
  // (1, 0, 0) the rows are right (0, 1, 0), up (0, 0, 1) and forward (-1, 0, 0).
  const int32_t h = IntLength2(d.x, d.y);
  if (h == 0) return 0;
  const int32_t s = ScaleByLength(d.y, h), c = ScaleByLength(d.x, h);
  SetFixedMatrix(rows, WrapNeg(s), c, 0,                                    // right
                 WrapNeg(FixedMul(c, d.z)), WrapNeg(FixedMul(s, d.z)), h,  // up
                 WrapNeg(FixedMul(c, h)), WrapNeg(FixedMul(s, h)), WrapNeg(d.z));  // forward
  return 1;
}

void UpdateViewMatrix() {
  View& v = *CurrentView;
  // Looking straight up or down has no horizontal direction: keep the last axes.
  FixedMatrix rows;
  // Axes given by the view win over its direction and are not remembered in LastCameraRows.
  if (v.HasAxes)
    rows = v.Axes;
  else if (CameraRows(v.Direction, rows))
    LastCameraRows = rows;
  else
    rows = LastCameraRows;
  const FixedVec minus{WrapNeg(v.Position.x), WrapNeg(v.Position.y), WrapNeg(v.Position.z)};
  FixedMatrixTimesVec(rows, minus, CameraMatrix.Translation);
  CameraMatrix.Matrix = rows;
  if (v.Roll != 0) {
    FixedMatrix roll;
    FixedRotationZ(roll, (uint32_t)v.Roll);
    MultiplyFixedMatrices(roll, CameraMatrix.Matrix, CameraMatrix.Matrix);
  }
  // This has to follow the roll, because SetupView takes the lights and the view matrix from
  // CameraMatrix. It also has to precede the horizon, which uses the CentreY and FocalPixels it
  // sets.
  SetFullScreenView();
  FixedVec level;
  FixedMatrixTimesVec(CameraMatrix.Matrix, FixedVec{WrapNeg(v.Direction.x), WrapNeg(v.Direction.y), 0}, level);
  if (level.z != 0) v.HorizonY = v.CentreY - (int32_t)((int64_t)level.y * v.FocalPixels / level.z);
}

void SetFullScreenView() { SetupView(0, 0, DisplayWidth, DisplayHeight, DisplayWidth / 2, DisplayHeight / 2); }

void SetOrthoProjection(float size) {
  const float w = 0.7853975f * size;
  // Keeps the back buffer's proportions, or makes a square while its width is still 0.
  const float h = PresentParams.BackBufferWidth
                      ? w * (float)PresentParams.BackBufferHeight / (float)PresentParams.BackBufferWidth
                      : w;
  BuildOrthoMatrix(&ProjectionMatrix, w, h, ProjectionNear, ProjectionFar);
  if (D3DDevice) {
    GpuMatrix g;
    static_assert(sizeof g == sizeof ProjectionMatrix);
    memcpy(&g, &ProjectionMatrix, sizeof g);
    D3DDevice->SetTransform(TS_PROJECTION, &g);
  }
}

static FixedVec NormalisedPlane(int32_t x, int32_t y, int32_t z) {
  FixedVec p{x, y, z};
  NormaliseFixedVec(p);
  return p;
}

void SetupView(int left, int top, int right, int bottom, int cx, int cy) {
  View& v = *CurrentView;
  // A minimised window has no size; one pixel keeps the factors finite.
  const int w = right - left > 0 ? right - left : 1;
  const int hgt = bottom - top > 0 ? bottom - top : 1;
  SoftClipTop = top;
  SoftClipBottom = bottom;
  const float fov = FovFactor > 0.0f ? FovFactor : 1.0f;
  // A nonzero lift selects the orthographic garage view, with the lift as a 16.16 size.
  // SetOrthoProjection comes last so that its matrix is the one left in place.
  if (GarageViewLift != 0) {
    SetViewportRect(0, 0, 0, 0);
    SetProjection(2.0f, 0.0f, 1024.0f);
    SetOrthoProjection((float)GarageViewLift / 65536.0f);
  } else {
    SetViewportRect(cx - w / 2, cy - hgt / 2, w, hgt);
    SetProjection(fov, 0.25f / fov, CurrentWorld ? CurrentWorld->DrawDistance + 64.0f : 8192.0f);
  }
  v.CentreX = cx;
  v.CentreY = cy;
  v.WidthFactor = FloatToFixed(fov);
  // For 800 by 600 and a factor of 1.0 the height factor is 49152 (0.75) and the focal length
  // below is 800 pixels.
  v.HeightFactor = (int32_t)((int64_t)v.WidthFactor * hgt / w);
  v.HalfWidthFactor = fov / 2.0f;
  v.FocalPixels = v.WidthFactor ? (int32_t)((int64_t)w * 65536 / v.WidthFactor) : 0;
  // The soft fill counts in quarter pixels: a right edge of 800 becomes 3196, the start of the
  // last pixel.
  SoftFillClip = SoftFillView{left * 4, right * 4 - 4, top * 4, bottom * 4 - 4, cx * 4, cy * 4, v.FocalPixels * 4};

  const FixedMatrix& m = CameraMatrix.Matrix;
  FixedMatrixTimesVec(m, v.WorldLightDirection, v.LightDirection);
  FixedMatrixTimesVec(m, FixedVec{0, 0, 65536}, v.AmbientDirection);
  LightDirectionFloat = Vec3{FixedToFloatValue(v.LightDirection.x), FixedToFloatValue(v.LightDirection.y),
                             FixedToFloatValue(v.LightDirection.z)};
  AmbientDirectionFloat = Vec3{FixedToFloatValue(v.AmbientDirection.x), FixedToFloatValue(v.AmbientDirection.y),
                               FixedToFloatValue(v.AmbientDirection.z)};

  // A point is inside where its dot product with the plane is not negative. With a centred view
  // and factor 1.0 the left plane is (1, 0, 0.5) before normalising, so x may go down to -z / 2.
  ClipPlanes[0] = NormalisedPlane(65536, 0, (int32_t)((int64_t)v.WidthFactor * (cx - left) / w));
  ClipPlanes[1] = NormalisedPlane(-65536, 0, (int32_t)((int64_t)v.WidthFactor * (right - cx) / w));
  ClipPlanes[2] = NormalisedPlane(0, 65536, (int32_t)((int64_t)v.HeightFactor * (bottom - cy) / hgt));
  ClipPlanes[3] = NormalisedPlane(0, -65536, (int32_t)((int64_t)v.HeightFactor * (cy - top) / hgt));

  // Row-vector convention: a world point p goes to (p - eye) x R^T.
  Matrix4 view;
  SetIdentityMatrix(&view);
  // Copies the camera rows into columns, which is the transpose that row vectors need.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) view.m[i][j] = FixedToFloatValue(m.m[j * 3 + i]);
  float eye[3] = {FixedToFloatValue(v.Position.x), FixedToFloatValue(v.Position.y),
                  FixedToFloatValue(v.Position.z)};
  // Moves the eye back 128 units along the forward axis, held in column 2. In an orthographic view
  // this changes the depth but not the size.
  if (GarageViewLift != 0)
    for (int i = 0; i < 3; i++) eye[i] -= 128.0f * view.m[i][2];
  // Chosen so that the eye itself lands on the origin.
  for (int j = 0; j < 3; j++) view.m[3][j] = -(eye[0] * view.m[0][j] + eye[1] * view.m[1][j] + eye[2] * view.m[2][j]);
  SetViewMatrix(&view);
  ResetWorldTransform();
  // Comes after the light directions were turned into camera axes, since it copies them.
  UseViewLights();
}

// Gives screen coordinates from -1 to 1 with y downwards, and returns whether the point is on the
// screen. Points less than 0.25 in front of the eye return 0 with x and y untouched; points off
// the screen still get theirs.
int ProjectToScreen(const FixedVec& point, float* x, float* y) {
  const View& v = *CurrentView;
  FixedVec p;
  FixedMatrixTimesVec(CameraMatrix.Matrix,
                      FixedVec{WrapSub(point.x, v.Position.x), WrapSub(point.y, v.Position.y),
                               WrapSub(point.z, v.Position.z)},
                      p);
  if (p.z < 16384) return 0;
  // Half the width factor times the depth is half the visible width. With factor 1.0, a point 1 to
  // the right at depth 4 gives 1 / 2 = 0.5.
  const float depth = (float)p.z * v.HalfWidthFactor;
  const float aspect = DisplayHeight ? (float)DisplayWidth / (float)DisplayHeight : 1.0f;
  *x = (float)p.x / depth;
  *y = -(float)p.y / depth * aspect;
  return *x >= -1.0f && *x < 1.0f && *y >= -1.0f && *y < 1.0f;
}

// forward = -d normalised, right = (forward.y, -forward.x, 0) normalised, up = right x forward.
static void AxesOf(const FixedVec& d, Vec3* right, Vec3* forward, Vec3* up) {
  // The 16.16 scale is left in, as dividing by the length removes it. A zero direction gives zero
  // vectors, and a vertical one gives zero right and up.
  float fx = -(float)d.x, fy = -(float)d.y, fz = -(float)d.z;
  float n = std::sqrt(fx * fx + fy * fy + fz * fz);
  if (n > 0.0f) {
    fx /= n;
    fy /= n;
    fz /= n;
  }
  float rx = fy, ry = -fx;
  float rn = std::sqrt(rx * rx + ry * ry);
  if (rn > 0.0f) {
    rx /= rn;
    ry /= rn;
  }
  *forward = Vec3{fx, fy, fz};
  *right = Vec3{rx, ry, 0.0f};
  *up = Vec3{ry * fz, -rx * fz, rx * fy - ry * fx};
}

// Works from the direction alone, so Roll and Axes have no effect on the result.
void GetViewAxes(Vec3* right, Vec3* forward, Vec3* up) { AxesOf(CurrentView->Direction, right, forward, up); }

void GetDirectionBasis(const FixedVec& direction, Matrix3* out) {
  Vec3 r, f, u;
  // Right, up and forward become the columns, so the matrix takes camera coordinates to world
  // axes.
  AxesOf(direction, &r, &f, &u);
  *out = Matrix3{{r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z}};
}

void GetViewBasis(Matrix3* out) { GetDirectionBasis(CurrentView->Direction, out); }
