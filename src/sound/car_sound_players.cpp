// The loop channels, sample players and the engine synthesiser.
#include <cmath>

#include "frame/globals.h"
#include "sound/car_sound.h"
#include "sound/sample_table.h"

// Plays one sample value per frame, without resampling, while both gains glide in a straight line
// from where the last block left them to the new targets. When the gains start and end at zero it
// returns before Position moves, so the loop later resumes from the same place.
void PlayLoopChannel(float* out, int frames, LoopChannel* ch, int bounce, float level, float left, float right) {
  const WaveSample* s = ch->Sample;
  if (!s || !s->Data || s->Count <= 0) return;
  if (left > 1.8f) left = 1.8f;
  if (right > 1.8f) right = 1.8f;
  if (left == 0.0f && right == 0.0f && ch->Left == 0.0f && ch->Right == 0.0f) return;
  const float stepL = (left - ch->Left) / frames, stepR = (right - ch->Right) / frames;
  const int32_t count = s->Count;
  int32_t p = ch->Position;
  if (p < 0 || p >= count) p = 0;
  for (int f = 0; f < frames; ++f) {
    const float v = s->Data[p];
    out[f * 2] += v * ch->Left;
    out[f * 2 + 1] += v * ch->Right;
    ch->Left += stepL;
    ch->Right += stepR;
    if (ch->Direction == 0) {
      if (++p >= count) {
        if (bounce && count > 1) {
          // Turning back at count - 2 keeps the end value from sounding twice: a count of 4 plays
          // 0, 1, 2, 3, 2, 1, 0, 1.
          ch->Direction = 1;
          p = count - 2;
        } else {
          p = 0;
        }
      }
    } else if (--p < 0) {
      ch->Direction = 0;
      p = count > 1 ? 1 : 0;
    }
  }
  ch->Left = left;
  ch->Right = right;
  ch->Position = p;
}

// Reads values at a fractional rate with linear interpolation, then a one-pole low pass that
// muffler strengthens towards 1. The result is 1 when the input is refused or a one-shot has run
// out, otherwise 0. A silent player also gives 0 and keeps its Position, so a muted one-shot
// doesn't finish.
int PlaySamplePlayer(float* out, int frames, SamplePlayer* pl, float muffler, int count, const float* values,
                     float rate, float level, float left, float right, int oneShot) {
  // The negated comparison also refuses a NaN rate. A rate no larger than count lets a single
  // subtraction wrap Position below.
  if (!values || count <= 0 || !(rate <= (float)count) || !std::isfinite(rate)) return 1;
  if (left == 0.0f && right == 0.0f && pl->Left == 0.0f && pl->Right == 0.0f) return 0;
  const float stepL = (left - pl->Left) / frames, stepR = (right - pl->Right) / frames;
  for (int f = 0; f < frames; ++f) {
    int i = (int)std::floor(pl->Position);
    if (i < 0 || i >= count) i = 0;
    int next = i + 1;
    if (next >= count) {
      if (oneShot) {
        pl->Position = 0.0f;
        pl->Left = left;
        pl->Right = right;
        return 1;
      }
      next = 0;
    }
    const float t = pl->Position - (float)std::floor(pl->Position);
    const float v = values[i] + (values[next] - values[i]) * t;
    pl->Filter = v * (1.0f - muffler) + muffler * pl->Filter;
    out[f * 2] += pl->Filter * pl->Left;
    out[f * 2 + 1] += pl->Filter * pl->Right;
    pl->Left += stepL;
    pl->Right += stepR;
    pl->Position += rate;
    if (pl->Position >= (float)count) pl->Position -= (float)count;
    if (pl->Position < 0.0f) pl->Position = 0.0f;
  }
  pl->Left = left;
  pl->Right = right;
  return 0;
}

// The factor is squared because a resonator's frequency follows the square root of its stiffness:
// 12 semitones give 2 x 2 = 4, which doubles the frequency.
static float SemitoneFactor(uint8_t semitones) {
  const int n = semitones > 24 ? 24 : semitones;
  const float f = std::pow(1.0594631f, (float)n);
  return f * f;
}

// Position must use the velocity just updated; with the old one an undamped oscillation would
// grow.
static void StepResonator(ResonatorState& r, float acceleration) {
  r.Velocity += acceleration / 44100.0f;
  r.Position += r.Velocity / 44100.0f;
}

// Runs a chain of springs frame by frame: a firing starts a pulse in one pipe, the pipes pull on
// their bank's collector and the collector on the tail. The three positions are mixed and spread
// to the sides through a 16-frame delay. The state carries over between blocks, with NextFiring
// counted in frames from the start of the block.
void SynthesiseEngine(EngineSynth* s, float* out, int frames, const EngineSynthInput& in) {
  const float* v = in.Values;
  const int cylinders = in.Cylinders < 1 ? 1 : in.Cylinders > 12 ? 12 : in.Cylinders;
  const int banks = in.TwoBanks && cylinders >= 2 ? 2 : 1;
  int pipes = banks == 2 ? cylinders / 2 : cylinders;
  if (pipes > 8) pipes = 8;
  const float scale = banks == 2 ? 32768.0f : 16384.0f;
  const float header = SemitoneFactor(in.Semitones[0]) * 0.5f;
  // Dividing by the springs on the collector, one per pipe and one to the tail, keeps its
  // stiffness independent of the pipe count: 4 pipes give 5k / 5 = k. The header's 0.5 does the
  // same for its two springs.
  const float collector = SemitoneFactor(in.Semitones[1]) / (float)(pipes + 1);
  const float tail = SemitoneFactor(in.Semitones[2]);
  const float root = std::sqrt(v[5] + in.Load * (1.0f - v[5]));
  const float pulse = in.RpmFraction * ((v[7] + (1.0f - v[7]) * in.RpmFraction) * (v[6] + (1.0f - v[6]) * in.Load)) *
                      in.Doppler * 0.0006f;
  const float z0 = root * v[4];
  const float pitch = in.Doppler * ((in.RpmFraction * root - 1.0f) * v[1] + 1.0f);
  const float k = pitch * v[0] * 100000.0f;
  const float d = -100.0f * pitch * v[2] * v[0];
  const float framesPerFiring = 44100.0f / in.FiringRate;
  // Counts other than 4, 6, 8 and 12 fire in turn 1..n.
  const int ownOrder = cylinders == 4 || cylinders == 6 || cylinders == 8 || cylinders == 12;
  const int threshold = (int)lrintf(in.Misfire * 65536.0f);
  // A car that is silent before and after the block (gated out, or one of
  // the cars beyond the nearest) fires nothing: its pipes come to rest.
  if (s->PreviousLeft == 0.0f && s->PreviousRight == 0.0f && in.Left == 0.0f && in.Right == 0.0f) {
    // The firing clock and the place in the firing order survive the wipe, so the engine keeps its
    // timing into the next block.
    const float next = s->NextFiring;
    const int index = s->FiringIndex;
    *s = EngineSynth{};
    s->NextFiring = next - (float)frames < 0.0f ? 0.0f : next - (float)frames;
    s->FiringIndex = index;
    return;
  }
  const float startL = s->PreviousLeft * scale, startR = s->PreviousRight * scale;
  const float stepL = (in.Left * scale - startL) / frames, stepR = (in.Right * scale - startR) / frames;
  float gainL = startL, gainR = startR;
  const float sideS = in.SideFlag ? 0.25f : -0.25f;
  for (int f = 0; f < frames; ++f) {
    if (in.Level > 0.0f && in.FiringRate >= 1.0f && f == (int)lrintf(s->NextFiring)) {
      const int index = s->FiringIndex % cylinders;
      s->FiringIndex = (index + 1) % cylinders;
      const int c = ownOrder ? in.FiringOrder[index] : index + 1;
      // The fraction is kept, so rounding to a frame doesn't add up. Clock and index move on
      // before the misfire test, so a missed firing leaves a gap without shifting the later ones.
      s->NextFiring += framesPerFiring;
      const int r = StepFrameRandom();
      if (threshold < r && c >= 1 && c <= cylinders) {
        int bank = 0, pipe = c - 1;
        if (banks == 2) {
          // Odd cylinders go to bank 0 and even ones to bank 1: cylinder 6 becomes pipe 2 of bank
          // 1.
          pipe = (c - 1) / 2;
          bank = (c & 1) ? 0 : 1;
        }
        pipe %= 8;
        if (pipe < pipes && in.PulseCount > 1) {
          PipeState& p = s->Pipes[bank][pipe];
          const float z = z0 / (v[3] * pipe + 1.0f);
          p.PulsePosition = 0.0f;
          p.PulseRate = in.Doppler * in.RpmFraction * z;
          p.Amplitude = pulse * z;
          // The pulse fades to nothing in about two thirds of the time between a cylinder's own
          // firings: 4 cylinders at 100 Hz give 4 x 441 x 0.666, about 1175 of 1764 frames.
          p.AmplitudeStep = pulse * z / ((float)cylinders * framesPerFiring * 0.666f);
        }
      }
    }
    float bankOut[2] = {0.0f, 0.0f}, tailOut[2] = {0.0f, 0.0f};
    for (int b = 0; b < banks; ++b) {
      ResonatorState& col = s->Collector[b];
      ResonatorState& tl = s->Tail[b];
      float headerSum = 0.0f;
      for (int i = 0; i < pipes; ++i) {
        PipeState& p = s->Pipes[b][i];
        if (p.Amplitude != 0.0f) {
          p.PulsePosition += p.PulseRate;
          p.Amplitude -= p.AmplitudeStep;
          // Stopping at PulseCount - 1 keeps the read of j + 1 inside the wave.
          if (p.Amplitude < 0.0f || p.PulsePosition >= (float)(in.PulseCount - 1) || !in.Pulse) {
            p.Amplitude = 0.0f;
            p.Drive = 0.0f;
          } else {
            const int j = (int)p.PulsePosition;
            const float t = p.PulsePosition - (float)j;
            p.Drive = (in.Pulse[j] + (in.Pulse[j + 1] - in.Pulse[j]) * t) * p.Amplitude;
          }
        }
        const float force = d * p.Velocity - k * (p.Position - p.Drive) + k * (col.Position - p.Position);
        // The collector gets the opposite of each pipe's pull, so it may only be stepped once all
        // the pipes have added theirs.
        col.Force -= k * (col.Position - p.Position);
        p.Velocity += force * header / 44100.0f;
        p.Position += p.Velocity / 44100.0f;
        headerSum += p.Position;
      }
      StepResonator(col, (col.Force + k * (tl.Position - col.Position)) * collector);
      // This replaces the spent force with the damping for the next frame; otherwise the pulls
      // would pile up.
      col.Force = d * col.Velocity;
      StepResonator(tl, (tl.Force - k * (tl.Position - col.Position)) * tail);
      tl.Force = d * tl.Velocity;
      bankOut[b] = v[26] * headerSum + v[27] * col.Position + v[28] * tl.Position;
      tailOut[b] = v[28] * tl.Position;
    }
    float l, r;
    // One index serves both delay lines. Each slot is read before it is overwritten, which makes
    // the delay 16 frames.
    const int di0 = s->DelayIndex[0];
    if (!in.Attached) {
      const float delayed = s->Delay[0][di0];
      if (banks == 1) {
        s->Delay[0][di0] = bankOut[0];
        l = r = bankOut[0] + delayed;
      } else {
        s->Delay[0][di0] = bankOut[1];
        l = r = bankOut[0] + delayed;
      }
    } else if (banks == 2) {
      const float d0 = s->Delay[0][di0], d1 = s->Delay[1][di0];
      s->Delay[0][di0] = bankOut[0];
      s->Delay[1][di0] = bankOut[1];
      l = bankOut[0] + d1;
      r = bankOut[1] + d0;
    } else {
      const float ot = tailOut[0], oh = bankOut[0] - tailOut[0];
      const float sl = (1.0f + sideS) * ot + (1.0f - sideS) * oh;
      const float sr = (1.0f + sideS) * oh + (1.0f - sideS) * ot;
      const float dl = s->Delay[0][di0], dr = s->Delay[1][di0];
      s->Delay[0][di0] = sl;
      s->Delay[1][di0] = sr;
      l = sl + dr;
      r = sr + dl;
    }
    s->DelayIndex[0] = (di0 + 1) & 15;
    out[f * 2] += l * gainL;
    out[f * 2 + 1] += r * gainR;
    gainL += stepL;
    gainR += stepR;
  }
  s->PreviousLeft = in.Left;
  s->PreviousRight = in.Right;
  s->NextFiring -= (float)frames;
  // A firing at 440.6 rounds to frame 441, outside a 441-frame block. It is left at -0.4 here and
  // raised to 0, so it sounds on the first frame of the next block.
  if (s->NextFiring < 0.0f) s->NextFiring = 0.0f;
  // A resonator driven past what floats hold starts again from rest.
  for (int b = 0; b < banks; ++b)
    if (!std::isfinite(s->Tail[b].Position) || !std::isfinite(s->Collector[b].Position)) {
      const float next = s->NextFiring;
      const int index = s->FiringIndex;
      *s = EngineSynth{};
      s->NextFiring = next;
      s->FiringIndex = index;
      break;
    }
}
