/*
 * Mixes the sound of one car, block by block, into the buffers of SoundScene. Generate first turns
 * the car's place and motion against the listener into gains, pan and Doppler, kept in a
 * Placement, then runs the engine synthesis, wind, horn, tyres, scrapes and engine file samples
 * with it. Playing positions and the editor's switches must last from block to block, so they live
 * in a fixed table looked up by car pointer. Init resets a car's entry and ForgetAll empties the
 * table.
 */
#include "sound/car_sound.h"

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "physics/car.h"
#include "physics/engine.h"
#include "physics/vehicle_types.h"
#include "physics/wheel.h"
#include "sound/car_sound_scene.h"
#include "sound/sample_table.h"
#include "sound/sound_system.h"

// The sound state of each car, kept here by car.
enum { MaxSoundCars = 64 };
// The two arrays run in parallel: StateCars[i] owns States[i], and a null pointer marks a free
// slot.
static Car* StateCars[MaxSoundCars];
static CarSoundState States[MaxSoundCars];

// Tyre kinds and their samples.
static const int kTyreSamples[8] = {SampleSkidRoadHeavyMajor, SampleSkidRoadHeavyMinor, SampleSkidRoadHeavyPre,
                                    SampleSkidRoadLight,      SampleSkidGrass,          SampleSkidDirt,
                                    SampleSkidSand,           SampleRoad};
// The order must match kTyreSamples, since these values index both the samples and the Tyres
// players.
enum { TyreHeavyMajor, TyreHeavyMinor, TyreHeavyPre, TyreLight, TyreGrass, TyreDirt, TyreSand, TyreRoad };

// Surface kinds to tyre treatment: -1 the road model, else a tyre kind.
static int SurfaceTreatment(int surface) {
  // Grass, sand and dirt go straight to their own loop. Any surface not listed gets -1 and is
  // voiced by slip and load in GenerateTyres.
  switch (surface) {
    case 3: return TyreGrass;
    case 4: return TyreSand;
    case 2: case 5: case 8: case 11: case 13: return TyreDirt;
    default: return -1;
  }
}

// The memset also wipes the sample pointers, so each player has to be given its sample again. The
// horns count up from SampleHorn1, so those five samples must stay consecutive. Horn 255 means
// none is sounding, and all enable bits start set.
static void ClearState(CarSoundState* s) {
  memset(s, 0, sizeof *s);
  for (int k = 0; k < 8; ++k) s->Tyres[k][0].Sample = s->Tyres[k][1].Sample = &Samples[kTyreSamples[k]];
  s->Scrapes[0][0].Sample = s->Scrapes[0][1].Sample = &Samples[SampleScrapeSoft];
  s->Scrapes[1][0].Sample = s->Scrapes[1][1].Sample = &Samples[SampleScrapeHard];
  s->Wind.Sample = &Samples[SampleWindExternal];
  for (int h = 0; h < 5; ++h) s->Horns[h].Sample = &Samples[SampleHorn1 + h];
  s->Horn = 255;
  s->Enabled = 0xFFFFFFFFu;
}

// Finds the car's state or sets up a fresh one in the first free slot, so the result is never
// null. The car must not be null, as null would match a free slot. When a 65th car arrives the
// whole table is emptied, and cars still in use start again from a cleared state at their next
// lookup.
CarSoundState* CarSound::StateOf(Car* car) {
  int free = -1;
  for (int i = 0; i < MaxSoundCars; ++i) {
    if (StateCars[i] == car) return &States[i];
    if (!StateCars[i] && free < 0) free = i;
  }
  if (free < 0) {
    // Cars of earlier sessions are gone: start the table again.
    ForgetAll();
    free = 0;
  }
  StateCars[free] = car;
  ClearState(&States[free]);
  return &States[free];
}

// Only the owners are dropped; the states themselves are cleared when StateOf hands a slot out
// again.
void CarSound::ForgetAll() {
  for (Car*& c : StateCars) c = nullptr;
}

void CarSound::Init(Car* car) {
  car->SoundOn = SoundIsOn();
  CarSoundState* s = StateOf(car);
  if (!s) return;
  const uint32_t enabled = s->Enabled;  // the editor's choice outlives a rebuild
  ClearState(s);
  s->Enabled = enabled;
  // Successive calls give the flag 1, 0, 1 and so on, so cars set up one after the other differ in
  // it.
  static int side;
  s->SideFlag = side ^= 1;
}

// Everything Generate works out once per block.
struct Placement {
  // S falls with distance, and Q is a quarter of it; Gl and Gr are Q with the pan applied. Fx
  // grows when the car faces away from the listener and Fi when it faces the listener, each within
  // about 0.667 to 1.333.
  float S, Q, Gl, Gr, Doppler, Fx, Fi;
  float Gate;       // a level below this plays silent
  float* Out;       // dry or direct block of the engine file samples
  float* Surface;   // block of wind, tyres and scrapes
};

// Counts a sound and gives its gain factor: 0 when it is gated out.
static float Gate(const Placement& p, float level, int voices = 1) {
  if (level > 0.02f) SoundScene.ActiveSounds += voices;
  return level < p.Gate ? 0.0f : 1.0f;
}

// Without data the count is 0 too, so pointer and length agree.
static const float* SlotValues(const Engine& e, int slot, int* count) {
  *count = e.Samples[slot].Data ? e.Samples[slot].Count : 0;
  return e.Samples[slot].Data;
}

// A disabled sound still goes through the player, with gain and level at zero, so ended gets its
// answer and a one-shot is not left pending.
static void PlayEngineSample(CarSoundState* st, int player, const Engine& e, int slot, const Placement& p,
                             float muffler, float g, float level, float rate, int oneShot, int* ended) {
  // Each sample slot's sound has the enable bit of its number.
  if (!((st->Enabled >> slot) & 1)) g = level = 0.0f;
  int count;
  const float* v = SlotValues(e, slot, &count);
  const float on = Gate(p, level);
  const int r = PlaySamplePlayer(p.Out, 441, &st->Players[player], muffler, count, v, rate, level, g * p.Gl * on,
                                 g * p.Gr * on, oneShot);
  if (ended) *ended = r;
}

// Sorts the load of each wheel into eight tyre sounds by side, then plays each as a loop.
// Attached, the two sides play apart with their own pan; otherwise they are summed and placed with
// the car.
static void GenerateTyres(Car* car, CarSoundState* st, const Placement& p, int attached, float* out) {
  const Engine& e = car->CarEngine;
  const float w = (Config::SkidB + 1.0f) * e.Sound.Values[25] * 1.5f;
  // Clearing bit 9 makes the level 0, which falls under the gate, so the left and right gains go
  // silent as well.
  const float level = (st->Enabled >> 9 & 1) ? w * p.S * 0.5f : 0.0f;
  const float mass = car->Mass > 1.0f ? car->Mass : 1.0f;
  // Loads are judged against the car's weight: 1000 kg gives n = 9810 and q = 2452.5, the resting
  // load of one wheel in four.
  const float n = mass * 9.81f, q = n / 4.0f;
  float amount[8][2] = {}, pan[2] = {};
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& wh = car->Wheels[i];
    const int side = wh.Side > 0.0f ? 1 : 0;
    const float z = wh.Load;
    if (!(z > 0.001f)) continue;
    // The floor keeps the division below finite. From here f is the slip in units of the peak
    // slip, so 1 is the limit of grip.
    const float grip = wh.PeakSlip > 1e-4f ? wh.PeakSlip : 1e-4f;
    const float f = wh.SlipShown / grip;
    // Rolling noise follows wheel speed, taking 0.3 m as the radius: 100 rad/s gives 0.12.
    const float a = std::fabs(wh.AngularVelocity) * 0.3f * 0.004f;
    const int kind = SurfaceTreatment(wh.SurfaceKind);
    if (kind < 0) {
      // Grows with the load to the power 1.5, so a loaded wheel is heard over a light one. At the
      // resting load q it is q / 4.
      const float b = z * std::sqrt(z / q) * 0.25f;
      // A wheel at or above its resting load passes from rolling through three heavy skid sounds
      // as slip rises. Neighbouring sounds are crossfaded with weights that sum to 1: at f = 0.5,
      // g is 0.5 and the first skid and the rolling noise get half each.
      if (z >= q) {
        if (f < 0.3f) amount[TyreRoad][side] += b * a;
        else if (f < 0.7f) {
          const float g = (f - 0.3f) * 2.5f;
          amount[TyreHeavyPre][side] += g * b;
          amount[TyreRoad][side] += (1.0f - g) * a * b;
        } else if (f < 0.8f) amount[TyreHeavyPre][side] += b;
        else if (f < 1.2f) {
          const float g = (f - 0.8f) * 2.5f;
          amount[TyreHeavyPre][side] += (1.0f - g) * b;
          amount[TyreHeavyMinor][side] += g * b;
        } else if (f < 1.4f) amount[TyreHeavyMinor][side] += b;
        else if (f < 1.6f) {
          const float g = (f - 1.4f) * 5.0f;
          amount[TyreHeavyMinor][side] += (1.0f - g) * b;
          amount[TyreHeavyMajor][side] += g * b;
        } else amount[TyreHeavyMajor][side] += b;
      } else {
        // A lightly loaded wheel has one skid sound, faded in between 0.8 and 1.2 of the peak
        // slip.
        if (f < 0.8f) amount[TyreRoad][side] += a * b;
        else if (f < 1.2f) {
          const float g = (f - 0.8f) * 2.5f;
          amount[TyreLight][side] += g * b;
          amount[TyreRoad][side] += (1.0f - g) * a * b;
        } else amount[TyreLight][side] += b;
      }
    } else {
      // On loose ground the sound starts at half the peak slip and is capped at a fifth of the
      // resting load. With load q, peak 0.1 and slip 0.15, h is 0.1 q.
      const float h = (wh.SlipShown - grip * 0.5f) * z;
      if (h >= 0.0f) amount[kind][side] += h < 0.2f * q ? h : 0.2f * q;
    }
    // Two loaded wheels with Side at 1 bring the pan to 1, fully to that side; with one of them
    // lifted it is 0.5.
    pan[side] += wh.Side * 0.5f;
  }
  for (int k = 0; k < 8; ++k) {
    if (attached) {
      for (int side = 0; side < 2; ++side) {
        const float pp = pan[side];
        // Dividing by the weight makes light and heavy cars equally loud. Two wheels sliding on
        // one side at resting load add up to n / 8, which gives 0.75.
        const float e6 = amount[k][side] * 6.0f / n;
        // The pan leaves some sound on the far side: at -1 the left factor is 1.0 and the right
        // 0.4, and in the middle both are 0.7.
        const float gl = ((1.0f - pp) * 0.3f + 0.4f) * w * p.Q * e6, gr = ((1.0f + pp) * 0.3f + 0.4f) * w * p.Q * e6;
        const float on = Gate(p, level * e6);
        PlayLoopChannel(out, 441, &st->Tyres[k][side], 1, level * e6, gl * on, gr * on);
      }
    } else {
      const float e6 = (amount[k][0] + amount[k][1]) * 6.0f / n;
      const float on = Gate(p, level * e6);
      PlayLoopChannel(out, 441, &st->Tyres[k][0], 1, level * e6, w * p.Gl * e6 * on, w * p.Gr * e6 * on);
      // The sum went into the first player, so the second is run at zero and nothing from the
      // attached mix goes on sounding.
      PlayLoopChannel(out, 441, &st->Tyres[k][1], 1, 0.0f, 0.0f, 0.0f);
    }
  }
}

// Adds up contact forces on body points and bare rims into a soft and a hard scrape for each side,
// then plays them like the tyres, attached or summed.
static void GenerateScrapes(Car* car, CarSoundState* st, const Placement& p, int attached, float* out) {
  const float mass = car->Mass > 1.0f ? car->Mass : 1.0f;
  const float n = mass * 9.81f;
  float amount[2][2] = {}, pan[2] = {};  // [soft/hard][side]
  for (int i = 0; i < car->PointCount; ++i) {
    const ContactPoint& c = car->Points[i];
    if (!c.Contact) continue;
    const Vec3& fv = c.Force;
    float m = std::sqrt(fv.x * fv.x + fv.y * fv.y + fv.z * fv.z);
    // Caps one contact at the car's weight, so a crash spike cannot blow up the level. The negated
    // test catches a force that is not a number as well.
    if (!(m <= n)) m = n;
    const int side = c.Local.x > 0.1f ? 1 : 0;
    amount[c.Contact == 1 ? 1 : 0][side] += m;
    pan[side] += c.Local.x;
  }
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& wh = car->Wheels[i];
    // A rim counts only while the tyre's own contact factor is zero, which leaves a wheel still on
    // its tyre to GenerateTyres.
    if (!wh.RimTouching || wh.ContactFactor != 0.0f) continue;
    const Vec3& fv = wh.Force;
    float m = std::sqrt(fv.x * fv.x + fv.y * fv.y + fv.z * fv.z);
    if (m == 0.0f) continue;
    if (!(m <= n)) m = n;
    const int side = wh.Side > 0.0f ? 1 : 0;
    amount[(wh.TouchedObject & 1) ? 0 : 1][side] += m;
  }
  const float level = p.S;
  for (int k = 0; k < 2; ++k) {
    if (attached) {
      for (int side = 0; side < 2; ++side) {
        // Many points on one side can add up to more than 1, which would turn the far gain too low
        // or negative, so the pan is clamped here.
        const float pp = pan[side] > 1.0f ? 1.0f : pan[side] < -1.0f ? -1.0f : pan[side];
        const float e2 = amount[k][side] * 2.0f / n;
        const float on = Gate(p, level * e2);
        PlayLoopChannel(out, 441, &st->Scrapes[k][side], 1, level * e2, ((1.0f - pp) * 0.3f + 0.4f) * p.Q * e2 * on,
                        ((1.0f + pp) * 0.3f + 0.4f) * p.Q * e2 * on);
      }
    } else {
      const float e2 = (amount[k][0] + amount[k][1]) * 2.0f / n;
      const float on = Gate(p, level * e2);
      PlayLoopChannel(out, 441, &st->Scrapes[k][0], 1, level * e2, p.Gl * e2 * on, p.Gr * e2 * on);
      PlayLoopChannel(out, 441, &st->Scrapes[k][1], 1, 0.0f, 0.0f, 0.0f);
    }
  }
}

// Call once for each car and block, after the scene's listener and level are set, since both are
// read here. A reduced car gets zero distance gain but still runs its engine, wind and horn
// players.
void CarSound::Generate(Car* car, int frames, int attached, int kind, int reduced) {
  if (!car || SoundCarRetired(car)) return;
  CarSoundState* st = StateOf(car);
  if (!st) return;
  car->SoundOn = 1;
  if (frames > 441) frames = 441;
  Engine& e = car->CarEngine;
  const float* sv = e.Sound.Values;
  Placement p{};
  p.S = reduced ? 0.0f : 1.0f;
  p.Doppler = p.Fx = p.Fi = 1.0f;
  float w = 0.0f;
  // Attached sound and kind 3 skip the placing and keep full gain, centre pan and no Doppler.
  if (!attached && kind != 3) {
    // Positions hold 65536 units to the metre; the result is in metres.
    const Vec3 d{(car->Position.x - Listener.Position.x) / 65536.0f, (car->Position.y - Listener.Position.y) / 65536.0f,
                 (car->Position.z - Listener.Position.z) / 65536.0f};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Closer than 0.1 m the direction means little and the division could blow up, so the defaults
    // stay.
    if (dist >= 0.1f) {
      const Vec3 u{d.x / dist, d.y / dist, d.z / dist};
      Vec3 local;
      Listener.Orientation.TransposeTimesVec(u, local);
      w = local.x;
      const Vec3 fwd{car->Orientation.m[1], car->Orientation.m[4], car->Orientation.m[7]};
      const float y = 0.333f * (fwd.x * u.x + fwd.y * u.y + fwd.z * u.z);
      p.Fx = 1.0f + y;
      p.Fi = 1.0f - y;
      // The speed along the line from listener to car, positive when they move apart. At 30 m/s
      // apart the Doppler factor is 330 / 360 = 0.917, and closing at 30 it is 1.1. The clamp at
      // 200 keeps the divisor at 130 or more.
      float v = u.x * (car->Velocity.x - Listener.Velocity.x) + u.y * (car->Velocity.y - Listener.Velocity.y) +
                u.z * (car->Velocity.z - Listener.Velocity.z);
      v = v > 200.0f ? 200.0f : v < -200.0f ? -200.0f : v;
      if (std::isfinite(v)) p.Doppler = 330.0f / (330.0f + v);
      if (!reduced) {
        // Full gain within the reference distance, then falling as one over distance: for kind 2,
        // 24 m gives 0.5. The test keeps the gain from rising above 1 close by.
        const float reference = kind == 2 ? 12.0f : 2.2f;
        if (dist > reference) p.S = reference / dist;
      }
    }
  }
  p.Q = p.S * 0.25f;
  p.Gl = ((1.0f - w) * 0.3f + 0.4f) * p.Q;
  p.Gr = ((1.0f + w) * 0.3f + 0.4f) * p.Q;
  // A quiet scene raises the gate, so sounds that would be inaudible in the mix are dropped.
  p.Gate = 0.02f / (SoundScene.Level > 0.0f ? SoundScene.Level : 1.0f);
  p.Out = attached ? SoundScene.Direct : SoundScene.Dry;
  float* surface = kind == 0 ? SoundScene.Dry : SoundScene.Direct;
  const int far = car->SingleStep != 0;

  // Engine.
  const int twoStroke = VehicleTypeOf(car->TypeIndex).EngineSound == 1;
  // Firings a second: a four-stroke fires each cylinder every second turn, hence the half. Four
  // cylinders at 628.3 rad/s, 100 turns a second, give 200, or 400 as a two-stroke.
  float rate = e.Cylinders * e.Speed / 6.2831855f * p.Doppler;
  if (!twoStroke) rate *= 0.5f;
  EngineSynthInput in{};
  in.Cylinders = e.Cylinders;
  in.TwoBanks = e.Layout != 0 && e.Cylinders >= 4 && e.Cylinders % 2 == 0;
  in.Attached = attached;
  in.SideFlag = st->SideFlag;
  in.Values = sv;
  in.Semitones = e.Sound.Bytes;
  in.FiringOrder = e.FiringOrder;
  in.Doppler = p.Doppler;
  in.Pulse = e.Samples[Engine::PulseSample].Data;
  in.PulseCount = e.Samples[Engine::PulseSample].Data ? e.Samples[Engine::PulseSample].Count : 0;
  // A stopped engine or a broken rate ends here. The level keeps its initial 0, so the synthesis
  // still runs but stays silent.
  if (!(rate >= 1.0f) || !std::isfinite(rate)) {
    in.FiringRate = 1.0f;
    st->Load = 0.0f;
    st->RpmFraction = 0.0f;
  } else {
    in.FiringRate = rate;
    const float peak = e.MaxPowerSpeed > 1.0f ? e.MaxPowerSpeed : 1.0f;
    st->RpmFraction = e.Speed / peak > 0.0f ? e.Speed / peak : 0.0f;
    // The load is the throttle times the share of peak torque available at this speed, and 0 while
    // the engine is not running.
    const float curve = e.PeakTorque > 0.0f ? e.GetTorqueCurve(e.Speed) / e.PeakTorque : 0.0f;
    const float load = e.Running ? e.Throttle * curve : 0.0f;
    st->Load = load > 0.0f ? load : 0.0f;
    in.Level = (st->Enabled & 1) ? p.S * p.Fx : 0.0f;
  }
  in.RpmFraction = st->RpmFraction;
  in.Load = st->Load;
  const float firing = e.Running ? 1.0f : 0.0f;
  // Running with Ignition 1 gives 0, Ignition 0 gives 0.5, and an engine that is not running gives
  // 1.
  in.Misfire = 1.0f - (e.Ignition + 1.0f) * 0.5f * firing;
  const float engineOn = in.Level > 0.0f ? Gate(p, in.Level, 3) : 0.0f;
  in.Left = p.Fx * sv[22] * p.Gl * engineOn;
  in.Right = p.Fx * sv[22] * p.Gr * engineOn;
  if (!(in.Level > 0.0f)) in.Level = 0.0f;
  SynthesiseEngine(&st->Synth, SoundScene.Dry, frames, in);

  // Wind.
  {
    const float speed = std::fabs(car->Speed);
    // The linear part carries low speeds and the square part takes over higher up: at 50, 0.75 +
    // 0.3 = 1.05 before the user's and the car's factors.
    const float v = (speed * speed * 0.0003f + speed * 0.006f) * (Config::WindB + 1.0f) * sv[24];
    const float level = (st->Enabled >> 8 & 1) ? v * p.S * (attached ? 2.0f : 1.0f) : 0.0f;
    const float on = level > 0.0f ? Gate(p, level) : 0.0f;
    PlayLoopChannel(surface, frames, &st->Wind, 1, level, p.Gl * v * on, p.Gr * v * on);
  }

  // Horn: values 1-5; anything else is no horn.
  {
    const int value = car->Inputs.Values[CarInputs::Horn];
    const int horn = value >= 1 && value <= 5 ? value - 1 : 255;
    // Only a change to another horn rewinds it, so a held horn loops on without restarting. All
    // five players run below, the unused ones at zero gain.
    if (horn != st->Horn && horn != 255) {
      st->Horns[horn].Position = 0;
      st->Horns[horn].Direction = 0;
    }
    st->Horn = horn;
    for (int h = 0; h < 5; ++h) {
      const float gain = h == horn ? 2.0f : 0.0f;
      const float level = p.S * 0.5f * gain;
      const float on = Gate(p, level);
      PlayLoopChannel(SoundScene.Dry, frames, &st->Horns[h], 0, level, p.Gl * gain * on, p.Gr * gain * on);
    }
  }

  // Tyres and scrapes: reduced and far cars keep silent.
  if (far) {
    // Far cars still run the tyre and scrape players, with all gains at zero.
    Placement quiet = p;
    quiet.Gl = quiet.Gr = quiet.Q = 0.0f;
    quiet.S = 0.0f;
    GenerateTyres(car, st, quiet, attached, surface);
    GenerateScrapes(car, st, quiet, attached, surface);
  } else if (!reduced) {
    GenerateTyres(car, st, p, attached, surface);
    GenerateScrapes(car, st, p, attached, surface);
  }

  // Engine file samples.
  const float half = attached ? 1.0f : 0.5f;
  if (car->Gear != 1) {
    const float ratio = std::fabs(car->RatioOfGear(car->Gear));
    // Squeezes the gear ratio into 0..2: a ratio of 1 gives 1, and 3 gives 1.5. It drives both
    // loudness and pitch of the whine.
    const float eRatio = 2.0f * ratio / (ratio + 1.0f);
    const float maxTorque = e.MaxTorque > 1.0f ? e.MaxTorque : 1.0f;
    float g = std::sqrt(eRatio * std::fabs(e.ClutchTorque) / maxTorque) * sv[14];
    if (car->Gear == 0 && g < 1.0f) g = 1.0f;
    g *= half;
    // Turns the recording's speed from turns a minute into radians a second, so the sample plays
    // at its own pitch when the gears turn at that speed.
    const float whineSpeed = sv[13] * 6.2831855f / 60.0f;
    const float r = eRatio * std::fabs(car->ClutchSideSpeed) * p.Doppler / whineSpeed;
    PlayEngineSample(st, EnginePlayerWhine, e, Engine::WhineSample, p, sv[15], g, g * p.S, r, 0, nullptr);
  } else {
    PlayEngineSample(st, EnginePlayerWhine, e, Engine::WhineSample, p, sv[15], 0.0f, 0.0f, 1.0f, 0, nullptr);
  }
  {
    // The sound needs both revs and load. Their product also bends the pitch, from half rate at
    // zero to 1.5 when both are 1.
    const float g = st->RpmFraction * st->Load * sv[16] * p.Fi * 0.333f;
    PlayEngineSample(st, EnginePlayerIntake, e, Engine::IntakeSample, p, sv[17], g, p.Fi * g * p.S,
                     (st->RpmFraction * st->Load + 0.5f) * p.Doppler, 0, nullptr);
  }
  if (e.Flags & Engine::TurboBit) {
    // The dump valve hisses steadily while the throttle is shut on boost.
    const float maxBoost = e.MaxBoost > 0.0f ? e.MaxBoost : 1.0f;
    // Nothing is heard until x passes 0.5. At full boost, throttle 0.25 gives f = 0, 0.1 gives 0.6
    // and a closed throttle 1.
    const float x = e.Throttle < 0.5f ? (1.0f - 2.0f * e.Throttle) * e.Boost / maxBoost : 0.0f;
    const float f = x > 0.5f ? 2.0f * x - 1.0f : 0.0f;
    const float g = f * sv[11];
    PlayEngineSample(st, EnginePlayerDump, e, Engine::DumpValveSample, p, sv[12], g, g * p.Q, (f + 0.5f) * p.Doppler,
                     0, nullptr);
    const float tg = sv[9] * e.TurboSpeed / 15707.963f;
    const float recorded = sv[8] * 6.2831855f / 60.0f;
    PlayEngineSample(st, EnginePlayerTurbo, e, Engine::TurboSample, p, sv[10], tg, tg * p.S,
                     p.Doppler * e.TurboSpeed / recorded, 0, nullptr);
  }
  // The count holds shifts still to be heard: one sample plays to its end, then the count drops
  // and the next can start. Without a sample it is cleared at once, as nothing would ever count it
  // down.
  if (car->ShiftSoundCount > 0) {
    if (!e.Samples[Engine::ShiftSample].Data) {
      car->ShiftSoundCount = 0;
    } else {
      const float g = sv[18] * half;
      int ended = 0;
      PlayEngineSample(st, EnginePlayerShift, e, Engine::ShiftSample, p, sv[19], g, g * p.S, p.Doppler, 1, &ended);
      if (ended) --car->ShiftSoundCount;
    }
  }
  if (car->StarterSound) {
    const float g = sv[20] * half;
    // Starts as ended, so a car without a starter sample drops the request in the same block.
    int ended = 1;
    if (e.Samples[Engine::StarterSample].Data)
      PlayEngineSample(st, EnginePlayerStarter, e, Engine::StarterSample, p, sv[21], g, g * p.S, p.Doppler, 1,
                       &ended);
    if (ended) car->StarterSound = 0;
  }
}
