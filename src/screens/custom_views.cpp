/*
 * Keeps one set of view values for the current car and moves it between memory and a small binary
 * file named by the car's code. Loading saves the previous car's changed values first, then sets
 * the name, fills in the defaults and lets the file's body replace what it contains. A second copy
 * holds the values as last loaded or saved, and a byte comparison with it decides whether a save
 * is needed. Reader and writer must keep the same field order, and a new field needs a higher
 * version with its own test in the reader.
 */
#include "screens/custom_views.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/constants.h"
#include "platform/files.h"

CustomViewValues CustomView{};

namespace {

const char kMagic[] = "KVOCVW";
enum { FileVersion = 4 };

// What was read or written last, to know whether the values changed.
CustomViewValues Stored{};

// NaN fails both comparisons and would pass through unchanged, so it is tested first. The 0 it
// becomes lies inside each range used below.
float Held(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : v < lo ? lo : v > hi ? hi : v; }
int HeldInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void Path(char* out, size_t size, const char* name) { snprintf(out, size, "data\\views\\%s.cvw", name); }

}  // namespace

void ResetCustomViews() {
  char name[4];
  memcpy(name, CustomView.ViewName, 4);
  CustomView = CustomViewValues{};
  memcpy(CustomView.ViewName, name, 4);
  CustomView.DrawMain = 1;
  CustomView.DrawLook = -1;
  CustomView.ClocksMode = 2;
  CustomView.MirrorMode = 2;
}

int HasCustomView() { return CustomView.ViewName[0] != 0; }

void HoldCustomViewRanges(CustomViewValues* v) {
  v->DrawMain = HeldInt(v->DrawMain, 0, 2);
  // DrawMain is the upper limit here, so it has to be held first: with DrawMain 1, a DrawLook of 2
  // becomes 1.
  v->DrawLook = HeldInt(v->DrawLook, -1, v->DrawMain);
  v->ClocksMode = HeldInt(v->ClocksMode, 0, 3);
  v->DriverAndWheel = HeldInt(v->DriverAndWheel, 0, 2);
  v->MirrorMode = HeldInt(v->MirrorMode, 0, 3);
  v->AccelerationShift = HeldInt(v->AccelerationShift, 0, 1);
  v->Offset[0] = Held(v->Offset[0], -2.0f, 2.0f);
  v->Offset[1] = Held(v->Offset[1], -3.0f, 3.0f);
  v->Offset[2] = Held(v->Offset[2], -0.6f, 0.6f);
  v->Pitch = Held(v->Pitch, -Pi / 4, Pi / 4);
  v->Rotate = Held(v->Rotate, -Pi, Pi);
  v->InCarPitch = Held(v->InCarPitch, -Pi / 8, Pi / 8);
  v->InCarRotate = Held(v->InCarRotate, -Pi / 6, Pi / 6);
  v->MirrorOffset[0] = Held(v->MirrorOffset[0], 0.0f, 0.4f);
  v->MirrorOffset[1] = Held(v->MirrorOffset[1], 0.0f, 0.1f);
  v->InCarMirrorOffset[0] = Held(v->InCarMirrorOffset[0], 0.0f, 0.4f);
  v->InCarMirrorOffset[1] = Held(v->InCarMirrorOffset[1], 0.0f, 0.1f);
}

void ReadCustomViewBody(BinaryFile& f, int version, CustomViewValues* v) {
  // A truncated file gives the defaults for what it lacks: each group is
  // taken only when it was read whole.
  CustomViewValues read = *v;
  read.DrawMain = f.ReadByte();
  // The file holds this value raised by one so that -1 fits in an unsigned byte: 0 stands for -1,
  // 3 for 2.
  read.DrawLook = f.ReadByte() - 1;
  const int marker = f.ReadByte();
  f.ReadByte();
  // Nothing has been copied to v yet, so a body shorter than these four bytes leaves the caller's
  // values untouched.
  if (f.PastEnd) return;
  if (read.DrawMain > 2) read.DrawMain = 2;
  if (read.DrawLook > read.DrawMain) read.DrawLook = read.DrawMain;
  *v = read;
  if (version >= 2) {
    read.ClocksMode = f.ReadByte();
    read.DriverAndWheel = f.ReadByte();
    read.MirrorMode = f.ReadByte();
    read.AccelerationShift = f.ReadByte();
    // The mirror byte counts only when the marker is at least 1; SaveCustomViews always writes 1
    // there.
    if (marker < 1) read.MirrorMode = 2;
    if (f.PastEnd) return HoldCustomViewRanges(v);
    *v = read;
  }
  // Reads n floats, at most 5, into a temporary and copies them only when all were present, so a
  // cut-off group leaves out unchanged and returns 0.
  auto floats = [&](float* out, int n) {
    float t[5];
    for (int i = 0; i < n; ++i) t[i] = f.ReadFloat();
    if (f.PastEnd) return 0;
    memcpy(out, t, sizeof(float) * n);
    return 1;
  };
  float first[5];
  if (floats(first, 5)) {
    memcpy(v->Offset, first, sizeof v->Offset);
    v->Pitch = first[3];
    v->Rotate = first[4];
    float pair[2];
    if (version >= 1 && floats(pair, 2)) {
      v->InCarPitch = pair[0];
      v->InCarRotate = pair[1];
      // The conditions run from left to right, so each pair is read only if the version has it and
      // the pair before it was complete. A version 3 file stops after MirrorOffset.
      if (version >= 3 && floats(v->MirrorOffset, 2) && version >= 4) floats(v->InCarMirrorOffset, 2);
    }
  }
  HoldCustomViewRanges(v);
}

int LoadCustomViews(const char* carCode) {
  if (!carCode || strnlen(carCode, 3) < 3) return 0;
  // This must come before the name changes, because the save takes its file name from
  // CustomView.ViewName.
  if (HasCustomView() && strncmp(CustomView.ViewName, carCode, 3) != 0) SaveChangedCustomViews();
  memset(CustomView.ViewName, 0, 4);
  memcpy(CustomView.ViewName, carCode, 3);
  ResetCustomViews();
  char path[64];
  Path(path, sizeof path, CustomView.ViewName);
  if (FileExists(path)) {
    BinaryFile f;
    int reserved = 0, version = 0;
    // A later version is refused by the header check; the defaults stay.
    if (f.Open(nullptr, path, kMagic, &reserved, &version, FileVersion, 0)) {
      ReadCustomViewBody(f, version, &CustomView);
      f.Close();
    }
  }
  // Taken even when no file was found, so untouched defaults do not count as a change and create
  // no file.
  Stored = CustomView;
  return 1;
}

int SaveCustomViews() {
  // Without a car there is nothing to write, which counts as success.
  if (!HasCustomView()) return 1;
  CreateDirectoryA("data");
  CreateDirectoryA("data\\views");
  char path[64];
  Path(path, sizeof path, CustomView.ViewName);
  BinaryFile f;
  if (!f.Create(nullptr, path, kMagic, 0, FileVersion)) return 0;
  const CustomViewValues& v = CustomView;
  f.WriteByte(v.DrawMain);
  f.WriteByte(v.DrawLook + 1);
  f.WriteByte(1);
  f.WriteByte(0);
  f.WriteByte(v.ClocksMode);
  f.WriteByte(v.DriverAndWheel);
  f.WriteByte(v.MirrorMode);
  f.WriteByte(v.AccelerationShift);
  const float floats[11] = {v.Offset[0],       v.Offset[1],      v.Offset[2],          v.Pitch,
                            v.Rotate,          v.InCarPitch,     v.InCarRotate,        v.MirrorOffset[0],
                            v.MirrorOffset[1], v.InCarMirrorOffset[0], v.InCarMirrorOffset[1]};
  for (float x : floats) {
    int bits;
    // The bit pattern is copied, not the number converted: 1.0 is written as 0x3F800000.
    memcpy(&bits, &x, 4);
    f.WriteInt(bits);
  }
  // Stored is updated only after a successful close, so after a failed write the values still
  // count as changed and the next SaveChangedCustomViews tries again.
  if (!f.Close()) return 0;
  Stored = CustomView;
  return 1;
}

void SaveChangedCustomViews() {
  // The struct consists of four-byte members without padding, so comparing bytes compares just the
  // values.
  if (HasCustomView() && memcmp(&Stored, &CustomView, sizeof CustomView) != 0) SaveCustomViews();
}
