// One car drawn for the current camera: the level of detail from the
// distance, the car's light, the suspension tubes, the movable model parts,
// the driver and passengers, the wheels and the body with its lamps and
// helmets, and the debug display of the forces.
#include "graphics/car_draw.h"

#include <algorithm>
#include <cmath>

#include "frame/card_config.h"
#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "graphics/car_figures.h"
#include "graphics/car_parts.h"
#include "graphics/clip_test.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/meshes.h"
#include "graphics/model_mesh.h"
#include "graphics/transforms.h"
#include "graphics/tube_draw.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "world/world.h"

CarDrawSettings CarDraw;

int ChooseCarLevel(const EObject* model, int32_t d) {
  if (!model) return -1;
  // The first level that reaches d wins, so the distances must rise with the index. With levels
  // reaching 20 m and 60 m, a d of 30 m gives level 1 and 70 m gives -1, at which DrawCar stops.
  const int count = std::clamp<int>(model->LevelCount, 0, ModelMaxLevels);
  for (int i = 0; i < count; ++i)
    if (model->LevelDistance[i] >= d) return i;
  return -1;
}

int CarLevelCost(int level) { return level == 0 ? 4 : level == 1 ? 2 : 1; }

namespace {

enum { PartSteeringWheel = 2, PartRearWing = 6, PartFrontWing = 7, PartMirror = 10 };

int32_t Fixed(float metres) { return FloatToFixed(metres); }

int Levels(const Car& car) { return car.Model ? std::clamp<int>(car.Model->LevelCount, 0, ModelMaxLevels) : 0; }

// The car's light and the view's sun colour for the rest of the car; returns
// the shade, and in fromPath whether the light image of the path lit it.
float LightCar(Car& car, int* fromPath) {
  ProjectedLight& light = car.Light;
  for (int i = 0; i < 3; ++i) light.groundFactor[i] = (float)AmbientBase[i] / 256.0f;
  light.groundFactor[3] = 1.0f;
  light.reflectionStrength = Config::CarShine;
  const float colourScale = DoubleColourMode ? 1.0f / 256.0f : 1.0f / 128.0f;
  View& view = *CurrentView;
  // Without a light image (or where it gives no direction) the view lights the car.
  float shade = 0.0f, sky[3];
  // The sky is scaled by 255/200, capped and halved: 160 becomes 204 and then 102.
  for (int i = 0; i < 3; ++i) sky[i] = (float)std::min(255, view.SkyColour[i] * 255 / 200 / 2);
  light.direction[0] = FixedToFloatValue(view.WorldLightDirection.x);
  light.direction[1] = FixedToFloatValue(view.WorldLightDirection.y);
  light.direction[2] = FixedToFloatValue(view.WorldLightDirection.z);
  light.lateral = light.position = 0.5f;
  light.sideScale = light.forwardScale = 1.0f;
  light.projectionDirection[0] = 0.0f, light.projectionDirection[1] = 1.0f, light.projectionDirection[2] = 0.0f;
  int32_t sun[3];
  *fromPath = LightCarFromPath(car, &shade, sky, sun);
  // The path's sun replaces the colour in both the view and the current lights, so DrawCar saves
  // the two beforehand and restores them once the car is drawn; otherwise the next car would
  // inherit this one's sun.
  if (*fromPath)
    for (int i = 0; i < 3; ++i) CurrentLights.LightColour[i] = view.LightColour[i] = 2 * sun[i];
  for (int i = 0; i < 3; ++i) light.skyColour[i] = sky[i] * colourScale;
  light.skyColour[3] = 1.0f;
  return shade;
}

// The hemisphere of the vertex lighting from the car's light, as the meshes
// see it: its sky colour at the top and the sky through the ground factor at
// the bottom, 256 a full channel. While the materials modulate by two the
// light holds the sky at half and the shaders double it.
void UseCarAmbient(const ProjectedLight& light) {
  // The factor undoes LightCar's colour scale in either mode: a sky of 100 is held as 100/256 or
  // 100/128, and both come out here as 200.
  const float scale = DoubleColourMode ? 512.0f : 256.0f;
  for (int i = 0; i < 3; ++i) {
    const int top = (int)std::lround(light.skyColour[i] * scale);
    const int bottom = std::min(255, (int)std::lround(light.skyColour[i] * light.groundFactor[i] * scale));
    CurrentLights.AmbientBase[i] = (uint8_t)bottom;
    // The light is kept as a base and a range, so base plus range gives back the sky colour.
    CurrentLights.AmbientRange[i] = top - bottom;
  }
}

// Orientation holds the car's axes in its columns, so the index is transposed to lay them out as
// rows, with the position in metres in row 3. MarkAndDraw uses the result as the world matrix, so
// it has to be set before any mesh of the car is drawn.
void SetLightMatrix(Car& car) {
  Matrix4& m = car.LightMatrix;
  const float* r = car.Orientation.m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] = r[j * 3 + i];  // row i: the car's axis i in world axes
    m.m[i][3] = 0.0f;
  }
  m.m[3][0] = FixedToFloatValue(car.Position.x);
  m.m[3][1] = FixedToFloatValue(car.Position.y);
  m.m[3][2] = FixedToFloatValue(car.Position.z);
  m.m[3][3] = 1.0f;
}

// A shade between the two limits turns on both shadows: one cast from a point 100 m along the
// light direction, the other from 10 m above the car. The sun's shadow drops out as shade nears 1
// and the sky's as it nears 0. A shade of 0.5 gives the sky shadow a strength of 0.835.
void SetShadows(Car& car, int level, float shade) {
  const float* d = car.Light.direction;
  car.ShadowOn = shade < 0.99f;
  if (car.ShadowOn)
    car.ShadowLightPoint = AddFixed(car.Position, FixedVec{Fixed(100 * d[0]), Fixed(100 * d[1]), Fixed(100 * d[2])});
  car.SkyShadowOn = shade > 0.01f;
  if (car.SkyShadowOn) {
    car.SkyShadowPoint = AddFixed(car.Position, FixedVec{0, 0, 10 << 16});
    car.SkyShadowStrength = 1.0f - 0.33f * shade;
  }
  // The low byte is the level counted from 1, and 0x100 says that a further level follows: level 1
  // of four gives 0x102.
  car.ShadowDetail = level + 1;
  if (level + 1 < Levels(car)) car.ShadowDetail |= 0x100;
  Vec3 centre;
  // The centre of mass is turned into world axes first, so the base height follows the car's pitch
  // and roll.
  car.Orientation.TimesVec(car.CentreOfMass, centre);
  car.ShadowBaseHeight = FixedToFloatValue(car.Position.z) + centre.z;
}

// The movable parts of the level's model, each placed for this frame.
void DrawModelParts(Car& car, ModelMesh* root, int mode, int32_t detail, int nearTest) {
  for (int i = 0; i < root->ChildCount; ++i) {
    ObjectNode* part = root->Children[i];
    // A part is skipped once its radius falls below about 1/85 of the detail distance (0x301 of
    // 65536). The product needs 64 bits, and detail must not be zero, which DrawCar ensures by
    // clamping it to at least 1.
    if (!part || (int64_t)part->Radius * 65536 / detail < 0x301) continue;
    // The placement is saved because the wing and mirror cases add to it; without the restore
    // below, the offsets would pile up frame after frame.
    const FixedTransform local = part->Local;
    bool draw = false;
    switch (part->Type) {
      case PartSteeringWheel: {
        draw = mode == 1   ? CarDraw.ForceDisplay != 0
               : mode == 2 ? Config::InternalShow <= 1
               : mode == 3 ? nearTest
                           : CarDraw.CustomWheel != 0;
        if (!draw) break;
        const float lock = car.Setup ? car.Setup->Lock * (Pi / 180.0f) : 0.0f;
        // The steering wheel turns by the fraction of full lock in use: 15 degrees at a lock of 30
        // gives half of SteeringTurn. A missing setup or zero lock leaves it straight and avoids
        // the division.
        const float p = lock > 0 ? car.SteerAngle * car.SteeringTurn / lock : 0.0f;
        FixedMatrix rz, rx, rp, t;
        FixedRotationZ(rz, Angle16(car.ColumnAngles[1]));
        FixedRotationX(rx, Angle16(car.ColumnAngles[0]));
        FixedRotationZ(rp, Angle16(p));
        MultiplyFixedMatrices(rz, rx, t);
        // The turn stands rightmost so that it acts first, about the wheel's own axis, before the
        // column's tilt.
        MultiplyFixedMatrices(t, rp, part->Local.Matrix);
        part->Local.Translation.x = Fixed(car.LeftHandDrive ? -car.SeatPosition.x : car.SeatPosition.x);
        break;
      }
      case 3:
      case 4: draw = mode > 1; break;
      case PartRearWing:
      case PartFrontWing: {
        const int front = part->Type == PartFrontWing;
        draw = car.Setup && (front ? car.Setup->FrontWing : car.Setup->RearWing) != 0;
        // Axle 1 is the front one, so the flag doubles as the index.
        const Axle& axle = car.Axles[front];
        // The wing follows the mean compression of its axle's two wheels: 0.02 m and 0.04 m move
        // it 0.03 m along z. An axle without a complete pair leaves it where the model puts it.
        if (draw && (car.DefFlags & DefWingDisplay) && axle.HasPair && axle.LeftWheel && axle.RightWheel)
          part->Local.Translation.z += Fixed((axle.LeftWheel->Compression + axle.RightWheel->Compression) * 0.5f);
        break;
      }
      case PartMirror: {
        draw = true;
        if (mode == 2) {
          // The lateral offset changes sign with the driver's side; the custom view's offset is
          // used as given.
          const float side = car.LeftHandDrive ? -CarDraw.CockpitMirror[0] : CarDraw.CockpitMirror[0];
          part->Local.Translation.x += Fixed(side);
          part->Local.Translation.z -= Fixed(CarDraw.CockpitMirror[1]);
        } else if (mode == 4) {
          part->Local.Translation.x += Fixed(CarDraw.CustomMirror[0]);
          part->Local.Translation.z += Fixed(CarDraw.CustomMirror[1]);
        }
        break;
      }
      default: break;
    }
    if (draw) part->Draw(1, &car.ViewTransform, nullptr);
    // The steering wheel can keep its new placement because its matrix and x are set outright each
    // time, not added to.
    if (part->Type != PartSteeringWheel) part->Local = local;
  }
  Flush3DBatch();
}

void MarkAndDraw(Mesh* mesh, int element, Car& car, Light* light) {
  // A mesh may be missing or have no element for this level; the call then draws nothing.
  if (!mesh || element < 0 || element >= mesh->elementCount) return;
  mesh->MarkPlain(element);
  SetWorldMatrix(&car.LightMatrix);
  if (light) car.Light.atlas = CurrentWorld ? CurrentWorld->CarLightMap : nullptr;
  mesh->Draw(&car.LightMatrix, light, 0);
}

void DrawBodyOnMesh(Car& car, int level) {
  MarkAndDraw(CarSolidMesh(car), level, car, &car.Light);
  // The last level shows the solid body alone, without transparent parts, lamps or helmets.
  if (level + 1 >= Levels(car)) return;
  // The transparent part is only noted here; DrawCarBody draws it in its later pass and sets the
  // element back to -1.
  if (CarAlphaMesh(car)) car.BodyElement = level;
  // Lamp groups 0, 3, 4 and 7 have a second mesh, in slots 8 to 11, drawn over the lamp while it
  // is on; -1 marks groups without one.
  static const int LitVariant[8] = {8, -1, -1, 9, 10, -1, -1, 11};
  for (int g = 0; g < 8; ++g) {
    Mesh* lamp = CarLampMesh(car, g);
    if (!car.LampGroups[g].LampState || !lamp) continue;
    MarkAndDraw(lamp, level, car, nullptr);
    if (LitVariant[g] < 0) continue;
    SetDepthAlphaMode(1, 1, 1, 1);
    MarkAndDraw(CarLampMesh(car, LitVariant[g]), level, car, &car.Light);
    SetDepthAlphaMode(0, 1, 1, 0);
  }
  DrawStoredHelmets(car);
}

void DrawBodyOnModel(Car& car, ModelMesh* body, int mode) {
  // One half vector serves the whole car. Subtracting e, the direction from the camera to the car,
  // adds the direction back to the eye. Mode 2 takes the camera's z axis instead of the car's
  // position.
  FixedVec e{0, 0, 65536};
  if (mode != 2) GetNormalisedFixedVec(car.ViewPosition, e);
  const FixedVec& l = CurrentLights.LightDirection;
  GetNormalisedFixedVec(FixedVec{l.x - e.x, l.y - e.y, l.z - e.z}, CurrentLights.HalfVector);
  CurrentView->HalfVector = CurrentLights.HalfVector;
  // Specular is switched on for the body alone and must be off again before anything else is
  // drawn.
  CurrentLights.Specular = CurrentView->Specular = 1;
  body->Draw(0, &car.ViewTransform, nullptr);
  Flush3DBatch();
  CurrentLights.Specular = CurrentView->Specular = 0;
}

void DrawForces(Car& car) {
  for (int i = 0; i < car.WheelCount; ++i) {
    const Wheel& w = car.Wheels[i];
    // The contact point is added to the position without turning, as an offset in world axes,
    // whereas an aerodynamic element's position is in the car's axes and is rotated first.
    const Vec3 at = w.ContactPoint + Vec3{0, 0, 1.0f / 64.0f};
    Vec3 force;
    car.Orientation.TransposeTimesVec(w.Force, force);
    w.DrawForceMarker(car.ViewTransform, AddFixed(car.Position, ToFixed(at)), force, car.Mass * 1.6f);
  }
  for (const AeroElement& a : car.Aero) {
    Vec3 at;
    car.Orientation.TimesVec(a.Position, at);
    DrawAxisMarker(car.ViewTransform, AddFixed(car.Position, ToFixed(at)),
                   Vec3{a.ForceSums[0], a.ForceSums[1], a.ForceSums[2]}, car.Mass * 1.6f,
                   PackArgb(TextPalette.LightYellow), PackArgb(TextPalette.LightGreen));
  }
  Flush3DBatch();
}

// Whether an online car counts as seen by this frame's camera.
void MarkSeen(Car& car, int mode, int32_t d) {
  if (!OnlineMode) return;
  if (mode == 2 || mode == 4 || !Config::MPSpeedupOpt || !CarDraw.OutsideView || CarDraw.OutsideView(car)) {
    car.SeenFlag = 1;
    return;
  }
  // The distance is shortened by what the speed difference covers in one second, so a car closing
  // in is marked early: 150 m away with a difference of 20 m/s counts as 130 m. The flag is only
  // raised here, never cleared.
  const double ahead = (double)d - std::fabs(CarDraw.ViewedCarSpeed - car.Speed) * 65536.0;
  if (ahead < (double)Config::MPDrawDist * 65536.0) car.SeenFlag = 1;
}

}  // namespace

void Car::DrawCar(int mode, int32_t* outDistance) {
  if (DedicatedMode) return;
  // These are cleared before any early return, so a car that is culled or too far away doesn't
  // keep the last frame's flags.
  DrawnFlag = ShadowOn = SkyShadowOn = 0;
  // This has to come first: the culling and distance below both read the ViewPosition it sets.
  UpdateViewTransform(&ViewTransform);
  if (mode > 1 && CarDraw.Culling) {
    const int32_t centre[3] = {ViewPosition.x, ViewPosition.y, ViewPosition.z};
    if (ClipTestSphere(centre, Fixed(Radius)) == 256) return;
  }
  // Mode 1 turns off the path lighting, shadows and body, leaving the forces visible among the
  // wheels and parts. The change comes after culling, which still goes by the caller's mode.
  if (CarDraw.ForceDisplay) mode = 1;
  DrawnFlag = 1;

  // Distance and detail distance.
  int32_t d = 0x10000;
  if (mode != 2 && mode != 4) {
    d = IntLength3(ViewPosition.x, ViewPosition.y, ViewPosition.z);
    if (outDistance) *outDistance = d;
    const float half = CurrentView->HalfWidthFactor;
    // A narrower view brings the car closer for detail purposes: 100 m at a factor of 0.5 counts
    // as 50 m. The caller has already been given the unscaled distance.
    if (half < 1.0f) d = (int32_t)std::lround((double)d * half);
    d = std::max(d, 0x10000);
  }
  const int32_t detail = (int32_t)std::clamp<double>(std::lround((double)d * LodDistanceScale), 1, 0x7fffffff);
  MarkSeen(*this, mode, d);

  // Level of detail.
  int level = 0;
  if (mode != 2) {
    // The cost goes by the distance before LodDistanceScale, so it doesn't shift with that
    // setting, while the drawn level does. A car beyond its last level still costs 1.
    CarDraw.Cost += CarLevelCost(ChooseCarLevel(Model, d));
    level = ChooseCarLevel(Model, detail);
    if (level < 0) return;
  }
  // A car outside the world stops only here, so it has already been counted in the cost and may
  // have been marked as seen.
  if (!InWorld) return;
  const int levels = Levels(*this), last = levels - 1;

  // Draw path: the run-time meshes or the model drawn on the processor.
  const int meshPath = mode > 1 && CarDraw.Culling && !(CardConfig::SceneDrawFlag & 6) && CarSolidMesh(*this);

  // Light.
  int32_t savedSun[3];
  std::copy(CurrentLights.LightColour, CurrentLights.LightColour + 3, savedSun);
  const int32_t savedViewSun[3] = {CurrentView->LightColour[0], CurrentView->LightColour[1],
                                   CurrentView->LightColour[2]};
  float shade = 0.0f;
  int litFromPath = 0;
  if (mode > 1) shade = LightCar(*this, &litFromPath);

  // Shadows.
  const int shadows = CarDraw.Culling && mode > 2 && CardConfig::SceneDrawFlag != 2 && Config::ShadowMode >= 1 &&
                      level < last && !(mode == 4 && (DefFlags & DefOuterTyreSide)) && CurrentWorld &&
                      CurrentWorld->CastsCarShadows;
  if (shadows) SetShadows(*this, level, shade);
  if (shadows || meshPath) SetLightMatrix(*this);

  // Suspension tubes.
  if (level == 0 && (DefFlags & DefLinkSpecial)) DrawCarParts(*this, ViewTransform, ViewPosition, 0, detail < 0x20000);

  // Movable parts, driver and passengers.
  const int nearTest = detail <= 0xbffff || !(DefFlags & DefOwnFamily);
  ModelMesh* body = CarLevelMesh(*this, level);
  for (int32_t& h : HelmetLevels) h = -1;
  if ((mode > 1 || CarDraw.ForceDisplay) && !(mode == 3 && level != 0)) {
    if (body) DrawModelParts(*this, body, mode, detail, nearTest);
    DrawCarFigures(*this, mode, detail, nearTest, meshPath);
  }

  // Wheels, then the body.
  const int wheels = mode == 3 ? (level < last || levels == 1)
                               : !((mode == 2 || mode == 4) && (DefFlags & DefOuterTyreSide));
  if (wheels) {
    if (!GarageViewLift) CurrentLights.Specular = CurrentView->Specular = 1;
    DrawCarWheels(ViewTransform, detail);
    CurrentLights.Specular = CurrentView->Specular = 0;
  }
  if (mode > 1) {
    if (meshPath)
      DrawBodyOnMesh(*this, level);
    else if (body) {
      // The model takes its ambient from the light image at the car as well.
      if (litFromPath) UseCarAmbient(Light);
      DrawBodyOnModel(*this, body, mode);
      // This puts back the view's ambient from UpdateViewTransform after UseCarAmbient has
      // replaced it for the body.
      std::copy(AmbientBase, AmbientBase + 3, CurrentLights.AmbientBase);
      std::copy(AmbientRange, AmbientRange + 3, CurrentLights.AmbientRange);
    }
  }
  // The debug display of the forces (which draws the car as in mode 1).
  if (CarDraw.ForceDisplay) DrawForces(*this);
  std::copy(savedSun, savedSun + 3, CurrentLights.LightColour);
  std::copy(savedViewSun, savedViewSun + 3, CurrentView->LightColour);
}

void Car::UpdateViewTransform(FixedTransform* out) {
  Orientation.ToFixed(FixedAxes);
  FixedPosition = Position;
  const View& v = *CurrentView;
  const uint8_t ground[3] = {v.GroundColour.R, v.GroundColour.G, v.GroundColour.B};
  for (int i = 0; i < 3; ++i) {
    // Colours are scaled by 255/200 with whole-number division: ground 100 and sky 180 give a base
    // of 127 and a range of 102. Only the base is capped, as it has to fit a byte.
    AmbientBase[i] = (uint8_t)std::min(255, ground[i] * 255 / 200);
    AmbientRange[i] = (v.SkyColour[i] - ground[i]) * 255 / 200;
    CurrentLights.AmbientBase[i] = AmbientBase[i];
    CurrentLights.AmbientRange[i] = AmbientRange[i];
  }
  MultiplyFixedMatrices(CameraMatrix.Matrix, FixedAxes, out->Matrix);
  // The view position is subtracted before rotating, so the translation is relative to the camera
  // and can serve as ViewPosition directly.
  FixedMatrixTimesVec(CameraMatrix.Matrix, SubFixed(FixedPosition, v.Position), out->Translation);
  ViewPosition = out->Translation;
}
