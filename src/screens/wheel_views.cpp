// The wheel views: the suspension of one axle drawn in car coordinates with
// its geometry figures, the tyre panel with cross-sections coloured by
// temperature, the tread loads and the grip loss of the slice shown, and the
// load bars of the monitored suspension parts.
#include "screens/wheel_views.h"

#include <cmath>
#include <cstdio>

#include "frame/constants.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/d3d_device.h"
#include "physics/axle.h"
#include "physics/car.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"
#include "physics/vec3_ops.h"
#include "physics/wheel.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/panels.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"

// Say calls this, when set, just before it draws, passing the anchor x the caller gave and not the
// left edge worked out from the alignment. Null, the default, means no call.
void (*WheelViewTextHook)(const char* text, float x, float y) = nullptr;

namespace {

constexpr uint32_t BarGrey = 0xFF808080u, Brown = 0xFFA06020u, LabelGrey = 0xFFE0E0E0u;

// Width over height of one screen, 4:3 while the display height is not yet known. With three
// screens side by side the picture is three times as wide, so one screen gets a third of the
// ratio.
float Aspect() {
  float a = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 4.0f / 3.0f;
  return TripleScreenFlag ? a / 3.0f : a;
}

float Degrees(float radians) { return radians * 180.0f / Pi; }

// The align value says what x stands for: 0 the left edge of the text, 1 its right edge, 2 its
// middle. DrawText is given a left edge, so the measured width is taken off first, whole for 1 and
// half for 2.
void Say(const char* text, float x, float y, float size, uint32_t colour, int align) {
  const float w = TextWidth(text, size, 0);
  const float left = align == 1 ? x - w : align == 2 ? x - w / 2 : x;
  if (WheelViewTextHook) WheelViewTextHook(text, x, y);
  DrawText(text, left, y, size, size * 2.0f, colour, 0);
}

// The compound table holds the optimum in Celsius, while LaneTemperature and TemperatureColour
// work in kelvin, hence the offset.
float Optimum(const Axle& axle) { return CompoundOfType(axle.TyreType).Optimum + KelvinOffset; }

// The centre of a wheel's panel box.
void BoxCentre(const Wheel& w, int cockpit, float* x, float* y) {
  *x = (w.Side < 0 ? -1.0f : 1.0f) * (cockpit ? 0.48f : 0.83f);
  *y = w.AxleIndex == 1 ? 0.66f : 0.87f;
}

// The OR forces full alpha onto the interface colour, so the box hides the scene behind it
// whatever alpha that colour carries.
void DrawBox(float x, float y) {
  const uint32_t black = 0xFF000000u | PackArgb(TextUnselected);
  QueueFilledRect(x - 0.12f, y - 0.08f, x + 0.12f, y + 0.08f, black);
}

// The cross-section: the three tread lanes over the carcass and the inner
// layer, the sidewalls at the sides, each in its temperature's colour.
void DrawCrossSection(const Wheel& w, const Axle& axle, int slice, float x, float y, float scale) {
  // The tyre is a block centred on x, y. From the top, 35% of the height is the tread surface, 25%
  // the inner tread layer and 40% the air inside. The sidewalls stand outside the width, each 0.4
  // of a lane wide. A heat divided by its capacity gives kelvin, and a capacity of zero gives 0 K,
  // which is drawn black.
  const float optimum = Optimum(axle);
  // scale: screen units per centimetre of tyre.
  const float width = std::fmin(std::fmax(axle.TyreWidth, 0.1f) * 100.0f * scale * 2.0f, 0.2f);
  // Both sizes have a floor, so a tyre without dimensions still shows, and a cap that keeps it
  // inside the box. At scale 0.003 a 0.2 m wide tyre is 20 * 0.003 * 2 = 0.12 wide. The height
  // also takes the aspect ratio, because a vertical screen unit is shorter than a horizontal one.
  const float height = std::fmin(std::fmax(axle.AspectRatio * axle.TyreWidth, 0.05f) * 200.0f * scale * Aspect(), 0.07f);
  const float lane = width / 3.0f, top = y - height / 2;
  for (int l = 0; l < 3; ++l) {
    const float x0 = x - width / 2 + lane * (float)l;
    QueueFilledRect(x0, top, x0 + lane, top + height * 0.35f,
                    TemperatureColour(LaneTemperature(w, axle, slice, l, 0), optimum));
    QueueFilledRect(x0, top + height * 0.35f, x0 + lane, top + height * 0.6f,
                    TemperatureColour(LaneTemperature(w, axle, slice, l, 1), optimum));
  }
  const float wall = SidewallCapacity(axle);
  const TyreSegment& s = w.Segments[slice];
  for (int side = 0; side < 2; ++side) {
    const float t = wall > 0 ? s.SidewallHeat[side] / wall : 0.0f;
    const float x0 = side ? x + width / 2 : x - width / 2 - lane * 0.4f;
    QueueFilledRect(x0, top, x0 + lane * 0.4f, top + height, TemperatureColour(t, optimum));
  }
  const float air = AirCapacity(w) > 0 ? w.AirHeat / AirCapacity(w) : 0.0f;
  QueueFilledRect(x - width / 2, top + height * 0.6f, x + width / 2, top + height, TemperatureColour(air, optimum));
}

// The corners may come in either order, so a caller can grow a bar to the left or upwards.
void Bar(float x0, float y0, float x1, float y1, uint32_t colour) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  QueueFilledRect(x0, y0, x1, y1, colour);
}

// The share of a reference, held to 0..1.5, so an overloaded part runs past full length by at most
// half. A zero, negative or non-number reference and a value that is not finite give 0, an empty
// bar.
float Fraction(float v, float reference) {
  if (!(reference > 0.0f) || !std::isfinite(v)) return 0.0f;
  const float f = v / reference;
  return f < 0 ? 0 : f > 1.5f ? 1.5f : f;
}

}  // namespace

// The ramp goes from black at 50 below the optimum through blue at 25 below and green at the
// optimum to red at 25 above. The factor 0.04 is 1/25, one colour step. At 10 above, c is 0.4,
// giving red 102 and green 153; at 12.5 below, green and blue are 128 each.
uint32_t TemperatureColour(float temperature, float optimum) {
  const float d = temperature - optimum;
  if (!(d > -50.0f)) return 0xFF000000u;  // also not a number
  if (d >= 25.0f) return 0xFFFF0000u;
  auto byte = [](float c) { return (uint32_t)std::lround(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f); };
  if (d <= -25.0f) return 0xFF000000u | byte((d + 50.0f) * 0.04f);
  if (d <= 0.0f) {
    const float c = (d + 25.0f) * 0.04f;
    return 0xFF000000u | byte(c) << 8 | byte(1.0f - c);
  }
  const float c = d * 0.04f;
  return 0xFF000000u | byte(c) << 16 | byte(1.0f - c) << 8;
}

int ShownTemperature(float kelvin) {
  const float c = kelvin - KelvinOffset;
  // Written as a negated comparison so that a value that is not a number also lands on -99 and
  // never reaches lround.
  if (!(c > -99.0f)) return -99;
  if (c > 999.0f) return 999;
  return (int)std::lround(c);
}

// Kinds 1 and 5 share one name. An unknown kind gives an empty string and not null, so the result
// can go straight into a %s.
const char* SuspensionKindName(int kind) {
  switch (kind) {
    case 0: return Text(T_3g_susrigid);
    case 1: case 5: return Text(T_3g_sustrail);
    case 2: return Text(T_3g_susffork);
    case 3: return Text(T_3g_susmacph);
    case 4: return Text(T_3g_susdwish);
    default: return "";
  }
}

int ShownTreadSlice(float rotation) {
  if (!std::isfinite(rotation)) return 0;
  // Rounds the angle to the nearest of 16 slices and steps back 8, half a turn. The remainder of a
  // negative number is negative in C++, so 16 is added and the remainder taken again: rotation 0
  // gives -8 and then slice 8, rotation Pi gives slice 0.
  const long n = std::lround(rotation * 16.0f / TwoPi) - 8;
  return (int)(((n % 16) + 16) % 16);
}

// Reading the colour changes the state, which is why DrawBars takes its wheel non-const. Ask once
// for each part in a frame, since a second call would already find 1 and return grey. State 3 is
// left as it is and stays red.
uint32_t BarStateColour(uint8_t* state) {
  if (*state == 3) return 0xFFFF0000u;
  if (*state == 2) {
    *state = 1;
    return 0xFFFFFF00u;
  }
  return BarGrey;
}

// With inner set, the layer under the surface is read, whose capacity depends on the tread depth
// left in that lane. The mask wraps the slice into 0..15, and a capacity of zero gives 0 K instead
// of a division by zero.
float LaneTemperature(const Wheel& w, const Axle& axle, int slice, int lane, int inner) {
  const TyreSegment& s = w.Segments[slice & 15];
  if (inner) {
    const float c = TreadCapacity(s.Depth[lane], axle);
    return c > 0 ? s.TreadHeat[lane] / c : 0.0f;
  }
  const float c = SurfaceCapacity(axle);
  return c > 0 ? s.SurfaceHeat[lane] / c : 0.0f;
}

// Draws the segment as a quad. Dividing dy by yScale brings both axes to the same unit, so the
// offset is square to the line as seen on screen; py is then scaled back. A horizontal line of
// width 0.006 at yScale 4/3 reaches 0.004 above and below its centre. A segment without length has
// no direction and is dropped.
void DrawThickLine(float width, float yScale, float x0, float y0, float x1, float y1, uint32_t colour) {
  const float dx = x1 - x0, dy = (y1 - y0) / (yScale != 0.0f ? yScale : 1.0f);
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0.0f)) return;
  // Across the segment, turned so that the quad keeps the screen batch's winding.
  const float px = dy / len * width / 2, py = -dx / len * width / 2 * yScale;
  const float xs[4] = {x0 + px, x1 + px, x1 - px, x0 - px};
  const float ys[4] = {y0 + py, y1 + py, y1 - py, y0 - py};
  QueueFilledQuad(xs, ys, colour);
}

namespace WheelDisplay {

// The simple form stops after the cross-section; the full one adds lane loads, grip loss and
// temperatures in figures. All of it shows the one slice picked from the wheel's rotation.
void DrawValues(Wheel& w, const Axle& axle, int cockpit, int simple) {
  float x, y;
  BoxCentre(w, cockpit, &x, &y);
  DrawBox(x, y);
  const int slice = ShownTreadSlice(w.Rotation);
  DrawCrossSection(w, axle, slice, x, y + 0.035f, 0.003f);
  if (!simple) {
    // The load of each lane, on the line 0.04 above the centre.
    const float base = y - 0.04f;
    float sum = 0;
    for (float d : w.LaneDeflection) sum += std::fmax(d, 0.0f);
    // The reference is the load that deflects a linear tyre by 0.01 m, at least 1 so that it can
    // divide.
    const float reference = std::fmax(axle.TyreStiffness * 0.01f, 1.0f);
    for (int l = 0; l < 3; ++l) {
      const float share = sum > 0 ? std::fmax(w.LaneDeflection[l], 0.0f) / sum : 0.0f;
      // Each lane takes the part of the wheel load that matches its share of the positive
      // deflection. With equal lanes and a load equal to the reference, a bar is 0.12 / 3 = 0.04
      // high, just the cap.
      const float h = std::fmin(w.Load * share * 0.12f / reference, 0.04f);
      const float x0 = x - 0.048f + 0.032f * (float)l;
      if (h > 0) QueueFilledRect(x0, base - h, x0 + 0.032f, base, BarGrey);
    }
    // The bar stands on the lower edge of the box, and a loss of 0.16 makes it 0.024 high.
    const float loss = w.Segments[slice].Dirt;
    if (loss != 0.0f && std::isfinite(loss))
      QueueFilledRect(x - 0.016f, y + 0.08f - loss * 0.024f / 0.16f, x + 0.016f, y + 0.08f, Brown);
  }
  // The queued rectangles go out before the figures are drawn, so the box does not end up over
  // them.
  FlushPanelBatch();
  if (simple) return;
  // Holding Ctrl and Shift switches the three figures to the inner tread layer; the coloured
  // cross-section shows both layers anyway.
  const int inner = CtrlHeld && ShiftHeld;
  for (int l = 0; l < 3; ++l) {
    // Eight characters are enough because ShownTemperature keeps the number within -99..999.
    char text[8];
    snprintf(text, sizeof text, "%d", ShownTemperature(LaneTemperature(w, axle, slice, l, inner)));
    Say(text, x - 0.032f + 0.032f * (float)l, y - 0.035f, 0.012f, LabelGrey, 2);
  }
}

// Which arms are drawn follows the suspension type: 3 has a lower arm, 4 a lower and an upper one,
// and the others only spring and toe link. Each colour comes from the part's damage state and not
// from the bar's length.
void DrawBars(Wheel& w, const Axle& axle, int cockpit) {
  float x, y;
  BoxCentre(w, cockpit, &x, &y);
  DrawBox(x, y);
  const float limit = w.SuspensionLimit > 0 ? w.SuspensionLimit : 1.0f;
  // The spring: its load against the axle's reference load.
  const float spring = Fraction(w.SpringRate * w.Compression, limit * 0.03f / 0.03f);
  const uint32_t springColour = BarStateColour(&w.DamageState[DamageSuspension]);
  // The spring bar grows upwards from its foot at y + 0.06, and a fraction of 1 makes it 0.12 *
  // 0.8 = 0.096 high.
  Bar(x - 0.06f, y + 0.06f - spring * 0.12f * 0.8f, x - 0.04f, y + 0.06f, springColour);
  const float side = w.SideLimit > 0 ? w.SideLimit : 1.0f;
  const float lateral = std::fabs(w.Force.x);
  // A full bar stands for a third of the side limit, so Fraction's cap of 1.5 is reached at about
  // half the limit.
  const float toe = Fraction(lateral, side * 0.333f);
  Bar(x, y - 0.05f, x + toe * 0.1f, y - 0.04f, BarStateColour(&w.DamageState[DamageToe]));
  if (axle.SuspensionType == 3 || axle.SuspensionType == 4) {
    const float lower = Fraction(lateral, side * 0.333f);
    Bar(x, y + 0.01f, x + lower * 0.1f, y + 0.02f, BarStateColour(&w.DamageState[DamageLowerArm]));
  }
  if (axle.SuspensionType == 4) {
    // The upper arm is reckoned to carry half of the lateral force, so its bar is half as long as
    // the lower arm's until the cap.
    const float upper = Fraction(lateral * 0.5f, side * 0.333f);
    Bar(x, y - 0.02f, x + upper * 0.1f, y - 0.01f, BarStateColour(&w.DamageState[DamageUpperArm]));
  }
  FlushPanelBatch();
  DrawBarLabel(x - 0.065f, "SPR", 0.5f, y + 0.06f);
  DrawBarLabel(x + toe * 0.1f, "TOE", 1.0f, y - 0.06f);
  if (axle.SuspensionType == 3 || axle.SuspensionType == 4) DrawBarLabel(x, "LWR", 1.0f, y + 0.005f);
  if (axle.SuspensionType == 4) DrawBarLabel(x, "UPR", 1.0f, y - 0.025f);
}

}  // namespace WheelDisplay

// Here scale is not a size but picks the side: 1 starts the text 0.01 to the right of x, and any
// other value ends it at x.
void DrawBarLabel(float x, const char* text, float scale, float y) {
  if (scale != 1.0f) Say(text, x, y - 0.01f, 0.01f, LabelGrey, 1);
  else Say(text, x + 0.01f, y - 0.01f, 0.01f, LabelGrey, 0);
}

// Axle 0 is the rear and 1 the front, as the title shows. The wheel on the negative side is drawn
// and labelled first, then the other; a side without a wheel is left out.
void DrawWheelInfo(Car* car, int axleIndex, float x, float y, float width, float height) {
  if (!car || axleIndex < 0 || axleIndex > 1) return;
  const Axle& axle = car->Axles[axleIndex];
  DrawPanel(&TextUnselected, 0, x, y, x + width, y + height, 2, 0);
  FlushPanelBatch();
  const float track = std::fmax(axle.Track, 0.5f);
  // One track width takes 45% of the panel. With width 0.8 and track 1.6, sx is 0.225 a metre, so
  // a wheel 0.8 m out sits 0.18 from the middle. The aspect ratio in sy keeps circles and angles
  // true.
  const float sx = 0.45f * width / track, sy = sx * Aspect();
  const float cx = x + width / 2, groundY = y + height * 0.85f;
  auto px = [&](float carX) { return cx + carX * sx; };
  auto py = [&](float carZ, float ground) { return groundY - (carZ - ground) * sy; };
  const float thin = 0.004f * width, mid = 0.006f * width, thick = 0.012f * width;
  float contact[2] = {};
  int found = 0;
  for (int pass = 0; pass < 2; ++pass) {
    Wheel* wheel = nullptr;
    for (int i = 0; i < car->WheelCount; ++i)
      if (car->Wheels[i].AxleIndex == axleIndex && ((pass == 0) == (car->Wheels[i].Side < 0))) wheel = &car->Wheels[i];
    if (!wheel) continue;
    // The geometry is worked out on a copy, so drawing leaves the simulated wheel untouched.
    Wheel w = *wheel;
    w.UpdateSuspensionGeometry(axle);
    const Vec3 hub = w.HubPoint;
    // Heights are measured from the bottom of this wheel's own tyre, so both tyres rest on groundY
    // and suspension travel shows as the pickup points moving against the hub.
    const float ground = hub.z - TyreRadiusOf(axle);
    const Vec3& p1 = w.PickupPoints[0];
    const Vec3& p2 = w.PickupPoints[1];
    const Vec3& p3 = w.PickupPoints[2];
    if (w.SuspensionType == 3) {
      // The lower joint lies StrutLength down the kingpin axis from the hub. Red and yellow run
      // from it to the second and third pickup points, and blue joins it to the hub.
      const Vec3 joint = hub - w.KingpinAxis * axle.StrutLength;
      DrawThickLine(mid, Aspect(), px(p2.x), py(p2.z, ground), px(joint.x), py(joint.z, ground), 0xFFFF0000u);
      DrawThickLine(mid, Aspect(), px(joint.x), py(joint.z, ground), px(p3.x), py(p3.z, ground), 0xFFFFFF00u);
      DrawThickLine(thick, Aspect(), px(joint.x), py(joint.z, ground), px(hub.x), py(hub.z, ground), 0xFF0000FFu);
    } else if (w.SuspensionType == 1 || w.SuspensionType == 2 || w.SuspensionType == 5) {
      // The hub slides along its travel: the strut above it.
      const Vec3 top = hub + w.TravelDirection * 0.35f;
      DrawThickLine(mid, Aspect(), px(hub.x), py(hub.z, ground), px(top.x), py(top.z, ground), 0xFFFFFF00u);
    } else if (w.SuspensionType == 4) {
      // For type 4 StrutLength is the distance from the hub to each ball joint, one below and one
      // above. The axis's y part can be left at zero because only x and z are drawn.
      const float h = axle.StrutLength;
      const Vec3 lower = hub - Vec3{w.KingpinAxis.x * h, 0, w.KingpinAxis.z * h};
      const Vec3 upper = hub + Vec3{w.KingpinAxis.x * h, 0, w.KingpinAxis.z * h};
      DrawThickLine(mid, Aspect(), px(p2.x), py(p2.z, ground), px(lower.x), py(lower.z, ground), 0xFFFF0000u);
      DrawThickLine(mid, Aspect(), px(p1.x), py(p1.z, ground), px(upper.x), py(upper.z, ground), 0xFFFFFF00u);
      DrawThickLine(thin, Aspect(), px(p3.x), py(p3.z, ground), px(lower.x), py(lower.z, ground), 0xFFFFFF00u);
      DrawThickLine(thick, Aspect(), px(lower.x), py(lower.z, ground), px(upper.x), py(upper.z, ground), 0xFF0000FFu);
    }
    // The tyre's outline about the hub, the hub line and the ground.
    const float r = TyreRadiusOf(axle), half = axle.TyreWidth / 2;
    const float tx0 = px(hub.x - half), tx1 = px(hub.x + half), ty0 = py(hub.z + r, ground), ty1 = py(hub.z - r, ground);
    DrawThickLine(mid, Aspect(), tx0, ty0, tx1, ty0, 0xFFD0D0D0u);
    DrawThickLine(mid, Aspect(), tx0, ty1, tx1, ty1, 0xFFD0D0D0u);
    DrawThickLine(mid, Aspect(), tx0, ty0, tx0, ty1, 0xFFD0D0D0u);
    DrawThickLine(mid, Aspect(), tx1, ty0, tx1, ty1, 0xFFD0D0D0u);
    DrawThickLine(thin, Aspect(), px(hub.x), py(hub.z, ground), px(hub.x - w.Side * 0.3f), py(hub.z, ground),
                  0xFF008080u);
    if (w.Touching) DrawThickLine(thin, Aspect(), px(hub.x - 0.4f), ty1, px(hub.x + 0.4f), ty1, 0xFF404040u);
    contact[pass] = hub.x;
    ++found;
    // The figures.
    const float camber = Degrees(std::asin(std::fmax(-1.0f, std::fmin(1.0f, w.SpinAxis.z)))) * (pass == 0 ? -1 : 1);
    const float inclination = Degrees(std::atan2(std::fabs(w.KingpinAxis.x), std::fabs(w.KingpinAxis.z)));
    const float caster = Degrees(std::atan2(-w.KingpinAxis.y, std::fabs(w.KingpinAxis.z)));
    // Follows the kingpin axis from hub height down to the ground, one tyre radius: a slope of 0.2
    // and a radius of 0.3 m give 0.06 m. A level axis never meets the ground and shows 0.
    const float scrub = w.KingpinAxis.z != 0.0f ? std::fabs(w.KingpinAxis.x / w.KingpinAxis.z * r) : 0.0f;
    const float tx = pass == 0 ? x + 0.01f : x + width - 0.01f;
    char text[64];
    const float line = 0.04f * height, size = 0.014f;
    float ty = y + 0.02f * height + line;
    // The format comes from the text table, so each of these entries must hold exactly one
    // conversion that takes a double. The pass also serves as alignment: 0 writes from the left
    // edge, 1 ends at the right edge.
    snprintf(text, sizeof text, Text(T_3g_live_cmb), (double)camber);
    Say(text, tx, ty, size, 0xFFFFFFFFu, pass);
    snprintf(text, sizeof text, Text(T_3g_live_inc), (double)inclination);
    Say(text, tx, ty += line, size, 0xFFFFFFFFu, pass);
    snprintf(text, sizeof text, Text(T_3g_live_cst), (double)caster);
    Say(text, tx, ty += line, size, 0xFFFFFFFFu, pass);
    snprintf(text, sizeof text, Text(T_3g_live_scr), (double)scrub);
    Say(text, tx, ty += line, size, 0xFFFFFFFFu, pass);
  }
  FlushPanelBatch();
  char title[96];
  snprintf(title, sizeof title, "%s : %s", Text(axleIndex ? T_3g_capsfrnt : T_3g_capsrear),
           SuspensionKindName(axle.SuspensionType));
  Say(title, cx, y + 0.02f * height, 0.016f, 0xFFFFFFFFu, 2);
  // The track is the distance between the two hubs, so it needs a wheel on both sides.
  if (found == 2) {
    snprintf(title, sizeof title, Text(T_3g_live_trk), (double)std::fabs(contact[1] - contact[0]));
    Say(title, cx, y + 0.02f * height + 0.05f * height, 0.016f, 0xFFFFFFFFu, 2);
  }
}
