/*
 * Mixes the cars' sound into 16-bit stereo blocks. For each block the cars are sorted by distance
 * and add themselves to shared float buffers; the dry part is then muffled for the cabin and fed
 * through the echo lines, and the sum is limited and written out. Init sizes and clears the echo
 * lines and has to run before the first block, while the cars are heard only when Live is set.
 * Every source adds to the buffers, so each block ends by clearing them.
 */
#include "sound/car_sound_scene.h"

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "sound/car_sound.h"
#include "sound/interface_sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_volumes.h"

SoundListener Listener;
CarSoundScene SoundScene;
EchoLine EchoLines[EchoLineCount];

int (*SoundViewMode)() = nullptr;
int (*SoundFreeViewActive)() = nullptr;
const uint8_t* (*PathNodeEchoTable)(const TrackPath* path, int node) = nullptr;

int SoundCarCount() { return CurrentRace ? Race::MaxSlots : 0; }
Car* SoundCarInSlot(int slot) { return CurrentRace ? CarInSlot(*CurrentRace, slot) : nullptr; }
int SoundCarRetired(const Car* car) { return car->RemovedFromRace != 0; }

void CarSoundScene::Init() {
  for (int i = 0; i < EchoLineCount; ++i) {
    EchoLine& e = EchoLines[i];
    // The lengths grow geometrically from 486 frames for the first line to 32073 for the last.
    // They must not fall below the 441 frames of a block, because MixBlock reads a whole block
    // from each ring before writing any of it.
    const float d = std::pow(120.0f, (float)(i + 1) / 8.0f);
    memset(e.Ring, 0, sizeof e.Ring);
    e.Left = e.Right = 0.2f;
    e.StepLeft = e.StepRight = 0.0f;
    e.Index = 0;
    e.Length = (int)lrintf(d * 267.27274f);
    if (e.Length > EchoLineMaximum) e.Length = EchoLineMaximum;
    if (e.Length < 1) e.Length = 1;
  }
  SoundScene.CockpitLeft = SoundScene.CockpitRight = 0.0f;
  CarSound::ForgetAll();  // a new race: the cars' sounds start again
  SoundScene.Prepared = 1;
  SoundScene.Live = 0;
}

void CarSoundScene::Reset() {
  if (CurrentView) {
    Listener.Position = CurrentView->Position;
    // The factor is 2 pi / 65536, so a heading of 16384 becomes a quarter turn in radians.
    Listener.Orientation.SetRotationZ((float)CurrentView->Heading * 9.58738e-5f);
  } else {
    Listener.Orientation.SetRotationZ(0.0f);
  }
  Listener.Velocity = Vec3{};
  Listener.ListenerCar = nullptr;
  Listener.InCar = 0;
  Listener.Kind = 1;
  SoundScene.Level = 1.0f;
  SoundScene.Prepared = SoundScene.Live = 0;
  SoundScene.ActiveSounds = 0;
  SoundScene.Clipped = 0;
  StopSoundStream();
}

// Echo strengths from the first car's place across the road.
static void SetEchoTargets(Car* first) {
  const uint8_t* table = nullptr;
  const PathFollower* fol = first ? first->Follower : nullptr;
  const PathNode* node = nullptr;
  if (fol && fol->Path && fol->Node >= 0 && fol->Node < fol->Path->NodeCount && PathNodeEchoTable) {
    table = PathNodeEchoTable(fol->Path, fol->Node);
    node = &fol->Path->Nodes[fol->Node];
  }
  if (!table) {
    // Without a table the gains drop to zero at once. What the rings already hold still plays out,
    // but nothing new enters them.
    for (EchoLine& e : EchoLines) e.Left = e.Right = e.StepLeft = e.StepRight = 0.0f;
    return;
  }
  float fraction = 0.0f, lateral = 0.0f;
  fol->Path->Locate(fol->Node, first->Position, &fraction, &lateral);
  float lo = node->LeftLimit + 0.4f, hi = node->RightLimit - 0.4f;
  // A narrow road is widened evenly about its middle, which keeps the division below away from
  // zero: limits of -0.5 and 0.5 shrink to -0.1 and 0.1, then become -0.3 and 0.3.
  if (hi - lo < 0.6f) {
    const float widen = (0.6f - (hi - lo)) * 0.5f;
    lo -= widen;
    hi += widen;
  }
  const float p = (lateral - lo) / (hi - lo);
  int r0 = 0;
  float w0 = 1.0f, w1 = 0.0f;
  if (!(p > 0.0f)) {
    r0 = 0;
  } else if (p >= 1.0f) {
    // The far edge uses row 6 with all the weight on the next row, so r0 + 1 never passes row 7.
    r0 = 6;
    w0 = 0.0f;
    w1 = 1.0f;
  } else {
    // A p of 0.5 gives 3.5, an even blend of rows 3 and 4.
    r0 = (int)(p * 7.0f);
    r0 = r0 < 0 ? 0 : r0 > 6 ? 6 : r0;
    w1 = p * 7.0f - (float)r0;
    w0 = 1.0f - w1;
  }
  const Vec3 dir{node->Direction.x, node->Direction.y, node->Direction.z};
  Vec3 local;
  Listener.Orientation.TransposeTimesVec(dir, local);
  const float x = local.x, a = 1.0f - x, b = 1.0f + x;
  const float g = (Config::EchoB + 1.0f) * 0.004f;
  // A side's weighted bytes above 240 are scaled to 240, which keeps the
  // lines' loop gain below 1.
  float left[8], right[8], sumL = 0.0f, sumR = 0.0f;
  for (int k = 0; k < 8; ++k) {
    left[k] = w0 * table[r0 * 16 + k] + w1 * table[(r0 + 1) * 16 + k];
    right[k] = w0 * table[r0 * 16 + k + 8] + w1 * table[(r0 + 1) * 16 + k + 8];
    sumL += left[k];
    sumR += right[k];
  }
  const float scaleL = sumL > 240.0f ? 240.0f / sumL : 1.0f, scaleR = sumR > 240.0f ? 240.0f / sumR : 1.0f;
  for (int k = 0; k < 8; ++k) {
    const float lk = g * left[k] * scaleL, rk = g * right[k] * scaleR;
    // x is the part of the road's direction that points to the listener's right. At 0 both sides
    // get the same sum, at 1 each side gets twice its own strength, and at -1 the sides are
    // swapped.
    const float targets[2] = {a * rk + b * lk, a * lk + b * rk};
    EchoLine& e = EchoLines[k];
    float* gain[2] = {&e.Left, &e.Right};
    float* step[2] = {&e.StepLeft, &e.StepRight};
    for (int s = 0; s < 2; ++s) {
      // Tiny gains are cut to zero; other changes are spread over the 441 frames of one block.
      if (targets[s] < 0.0001f) {
        *gain[s] = 0.0f;
        *step[s] = 0.0f;
      } else if (std::fabs(targets[s] - *gain[s]) > 0.0001f) {
        *step[s] = (targets[s] - *gain[s]) / 441.0f;
      } else {
        *gain[s] = targets[s];
        *step[s] = 0.0f;
      }
    }
  }
}

void CarSoundScene::MixBlock(int16_t* out) {
  CarSoundScene& sc = SoundScene;
  enum { Frames = StreamBlockFrames };
  // Cars nearest first; the listener's own car leads.
  Car* order[Race::MaxSlots];
  float distance[Race::MaxSlots];
  int count = 0;
  if (sc.Live) {
    for (int slot = 0; slot < SoundCarCount() && slot < Race::MaxSlots; ++slot) {
      Car* car = SoundCarInSlot(slot);
      if (!car) continue;
      float d2 = 0.0f;
      if (!(Listener.InCar && car == Listener.ListenerCar)) {
        const float dx = (car->Position.x - Listener.Position.x) / 65536.0f;
        const float dy = (car->Position.y - Listener.Position.y) / 65536.0f;
        const float dz = (car->Position.z - Listener.Position.z) / 65536.0f;
        d2 = dx * dx + dy * dy + dz * dz;
      } else {
        // Squared distances can't be negative, so -1 puts the listener's own car first.
        d2 = -1.0f;
      }
      int at = 0;
      while (at < count && distance[at] < d2) ++at;
      for (int j = count; j > at; --j) {
        order[j] = order[j - 1];
        distance[j] = distance[j - 1];
      }
      order[at] = car;
      distance[at] = d2;
      ++count;
    }
  }
  sc.ActiveSounds = 0;
  sc.Cockpit = 0.0f;
  int full = 0;
  for (int i = 0; i < count; ++i) {
    Car* car = order[i];
    // At most five cars sound in full, taken nearest first. An inactive car doesn't use up a
    // place, and the rest are still passed on as reduced.
    const int isFull = full < 5 && car->Active && !car->SingleStep && !TimeStopped;
    if (isFull) ++full;
    int kind = Listener.Kind;
    int attached = 0;
    if (car == Listener.ListenerCar) {
      if (kind == 0) {
        sc.Cockpit = car->CarEngine.Sound.Values[23];
      } else if (!(SoundFreeViewActive && SoundFreeViewActive())) {
        const int mode = SoundViewMode ? SoundViewMode() : 1;
        if (mode == 0 || (mode == 4 && !Listener.InCar)) kind = 3;
      }
      attached = Listener.InCar;
    }
    CarSound::Generate(car, Frames, attached, kind, !isFull);
  }
  // Up to 10 sounds leave the level at 1 and each further one takes off 1/90: 55 sounds give 0.5.
  // The next line moves only a fifth of the way per block, so a change from 1.0 to 0.5 goes
  // through 0.9 and 0.82.
  float level = 1.0f - (float)(sc.ActiveSounds - 10) * 0.011111111f;
  level = level < 0.1f ? 0.1f : level > 1.0f ? 1.0f : level;
  sc.Level = 0.2f * level + 0.8f * sc.Level;

  if (sc.Cockpit != 0.0f) {
    const float c = sc.Cockpit;
    for (int f = 0; f < Frames; ++f) {
      // A one-pole low pass on the dry sound alone. It runs before the echo lines, so they are fed
      // the muffled sound.
      float y = (1.0f - c) * sc.Dry[f * 2] + c * sc.CockpitLeft;
      sc.CockpitLeft = y;
      sc.Dry[f * 2] = y > -0.1f && y < 0.1f ? 0.0f : y;
      y = (1.0f - c) * sc.Dry[f * 2 + 1] + c * sc.CockpitRight;
      sc.CockpitRight = y;
      sc.Dry[f * 2 + 1] = y > -0.1f && y < 0.1f ? 0.0f : y;
    }
  }

  SetEchoTargets(count ? order[0] : nullptr);
  // All the lines are read before any is written, since each takes back a fifth of the opposite
  // side of their sum. The local index leaves e.Index in place for the writing pass.
  for (EchoLine& e : EchoLines) {
    int idx = e.Index;
    for (int f = 0; f < Frames; ++f) {
      sc.Return[f * 2] += e.Ring[idx * 2];
      sc.Return[f * 2 + 1] += e.Ring[idx * 2 + 1];
      if (++idx >= e.Length) idx = 0;
    }
  }
  // Values under half a 16-bit step are dropped, so the feedback dies away to true zero.
  for (float& v : sc.Return)
    if (v > -0.5f && v < 0.5f) v = 0.0f;
  for (EchoLine& e : EchoLines) {
    for (int f = 0; f < Frames; ++f) {
      e.Left += e.StepLeft;
      e.Right += e.StepRight;
      e.Ring[e.Index * 2] = e.Left * (sc.Dry[f * 2] + 0.2f * sc.Return[f * 2 + 1]);
      e.Ring[e.Index * 2 + 1] = e.Right * (sc.Dry[f * 2 + 1] + 0.2f * sc.Return[f * 2]);
      if (++e.Index >= e.Length) e.Index = 0;
    }
    e.StepLeft = e.StepRight = 0.0f;
  }

  // Mixed in after the muffling and the echo input, so interface sounds get neither.
  MixQueuedInterfaceSounds(sc.Dry, Frames);

  sc.Clipped = 0;
  for (int i = 0; i < Frames * 2; ++i) {
    float f = (sc.Direct[i] + sc.Return[i] + sc.Dry[i]) / 32767.0f;
    if (!std::isfinite(f)) {
      f = 0.0f;
    } else if (f > 1.0f || f < -1.0f) {
      // The limit has to come before the curve below, which maps 1 to 1 but turns back beyond it:
      // an f of 2 would give -1.
      f = f > 0.0f ? 1.0f : -1.0f;
      sc.Clipped = 1;
    }
    long s = lrintf(32767.0f * CarSoundVolume * (1.5f * f - 0.5f * f * f * f));
    s = s > 32767 ? 32767 : s < -32767 ? -32767 : s;
    out[i] = (int16_t)s;
  }
  memset(sc.Return, 0, sizeof sc.Return);
  memset(sc.Dry, 0, sizeof sc.Dry);
  memset(sc.Direct, 0, sizeof sc.Direct);
}
