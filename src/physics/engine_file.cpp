// Engine files and the engine parameters of the car definitions.
#include <cstring>

#include "frame/binary_file.h"
#include "physics/engine.h"
#include "ui/message_lines.h"

// Types 0 and 1 are read and dropped to keep the stream in step, count times 4 or 2 floats, so
// count 10 skips 40 or 20. Type 2 has no data. Only type 3 changes the slot.
static int ReadSample(SampleSlot& slot, BinaryFile* f) {
  const int count = f->ReadByte();
  const int second = f->ReadByte();
  const int type = f->ReadByte();
  const int flag = f->ReadByte();
  if (f->PastEnd) return 0;
  switch (type) {
    case 3: {
      const int n = f->ReadInt();
      const long left = f->ReadPtr ? (long)(f->ReadEnd - f->ReadPtr) : 0;
      if (f->PastEnd || n < 0 || (long)n * 4 > left) return 0;
      // Freed only once the length has passed, so a refused sample leaves the slot's old data; a
      // length of 0 empties it.
      slot.Free();
      slot.Bytes[0] = (uint8_t)count;
      slot.Bytes[1] = (uint8_t)second;
      slot.Bytes[2] = (uint8_t)type;
      slot.Flag = (uint8_t)flag;
      if (n > 0) {
        slot.Data = new float[n];
        slot.Count = n;
        for (int i = 0; i < n; ++i) slot.Data[i] = f->ReadFloat();
      }
      return 1;
    }
    case 2:
      return 1;
    case 0:
    case 1:
      for (int i = 0; i < count * (type == 0 ? 4 : 2); ++i) f->ReadFloat();
      return !f->PastEnd;
    default:
      AddErrorMessage("Could not read wave");
      return 0;
  }
}

// The sound values that a file of sub-version v holds, in file order:
// positive entries are value numbers 1..29, 0 a dropped float.
static int SoundValueOrder(int v, int out[40]) {
  // Sub-version 2 yields 11 entries, two of them dropped floats; 12 yields 1 to 29 in plain order,
  // which is how SaveFile writes them. The 29 values and the few dropped ones stay within the 40
  // places.
  int n = 0;
  auto add = [&](int value) { out[n++] = value; };
  add(1);
  if (v > 11) add(2);
  for (int i = 3; i <= 7; ++i) add(i);
  if (v > 8) add(8);
  if (v < 6) add(0);
  if (v > 4) add(9);
  add(10), add(11);
  if (v >= 6) add(12), add(13);
  if (v > 4) {
    if (v < 8) add(0), add(0), add(0);
    add(14);
  }
  if (v > 2) add(15), add(16), add(17);
  if (v >= 6) add(18);
  if (v > 6) add(19), add(20);
  if (v > 7) add(21), add(22);
  if (v < 10) add(0);
  add(23);
  if (v > 8) add(24);
  if (v >= 6) add(25), add(26);
  if (v > 10) add(27), add(28), add(29);
  return n;
}

// Fields are stored as they are read, so a refused or short file leaves the engine partly changed.
// Derived constants are not touched; ClampParams has to follow.
int Engine::Read(BinaryFile* f, int version, Engine* soundTarget, int parametersOnly) {
  Flags = (uint32_t)f->ReadInt();
  int sub = 0;
  if (Flags & SubVersionBit) {
    sub = f->ReadByte();
    f->ReadByte();
    f->ReadByte();
    f->ReadByte();
  }
  if (sub > FileSubVersion) {
    AddErrorMessage("Could not read engine");
    return 0;
  }
  Displacement = f->ReadFloat();
  Cylinders = f->ReadByte();
  Layout = f->ReadByte();
  f->ReadShort();
  MaxBoost = f->ReadFloat();
  TorqueFactor = f->ReadFloat();
  if (Flags & FactorsKnownBit) {
    WidthFactor = f->ReadFloat();
    RevLimitFactor = f->ReadFloat();
  } else {
    // Such records lack the two factors, so both keep the values the engine already had; a Reset
    // beforehand makes them 1.
    Flags |= FactorsKnownBit;
  }
  PeakSpeedFactor = f->ReadFloat();
  if (sub < 2) f->ReadInt();
  if (f->PastEnd) return 0;
  // Up to sub-version 7 the samples are read even with parametersOnly, into soundTarget or this
  // engine.
  if (parametersOnly && sub > 7) return 1;
  if (!soundTarget) soundTarget = this;
  // Slots beyond the file's count keep their contents.
  const int samples = sub < 6 ? 4 : sub == 6 ? 6 : sub == 7 ? 7 : 8;
  if (sub < 2) f->ReadFloat();
  for (int i = 0; i < samples; ++i)
    if (!ReadSample(soundTarget->Samples[i], f)) return 0;
  memset(soundTarget->Sound.Name, 0, sizeof soundTarget->Sound.Name);
  if (sub < 2) {
    for (int i = 0; i < 18; ++i) f->ReadFloat();
    return !f->PastEnd;
  }
  int order[40];
  const int n = SoundValueOrder(sub, order);
  for (int i = 0; i < n; ++i) {
    const float v = f->ReadFloat();
    if (f->PastEnd) return 0;
    // Values are numbered from 1, so number 23 lands in Values[22].
    if (order[i]) soundTarget->Sound.Values[order[i] - 1] = v;
  }
  return 1;
}

void Engine::WriteParameters(BinaryFile* f) const {
  // Both flags are forced so Read finds the sub-version and the two factors; the order here must
  // match Read's for FileSubVersion.
  f->WriteInt((int)(Flags | FactorsKnownBit | SubVersionBit));
  f->WriteByte(FileSubVersion);
  f->WriteByte(0);
  f->WriteByte(0);
  f->WriteByte(0);
  f->WriteBytes(&Displacement, 4);
  f->WriteByte(Cylinders);
  f->WriteByte(Layout);
  f->WriteShort(0);
  f->WriteBytes(&MaxBoost, 4);
  f->WriteBytes(&TorqueFactor, 4);
  f->WriteBytes(&WidthFactor, 4);
  f->WriteBytes(&RevLimitFactor, 4);
  f->WriteBytes(&PeakSpeedFactor, 4);
}

int Engine::SaveFile(const char* path, Screen* screen) {
  BinaryFile f;
  if (!f.Create(screen, path, "KVOENG", 0, FileVersion)) return 0;
  WriteParameters(&f);
  // Saving changes the engine itself: without a turbo its two turbo samples are deleted, not just
  // left out.
  if (!(Flags & TurboBit)) {
    Samples[TurboSample].Free();
    Samples[DumpValveSample].Free();
  }
  for (const SampleSlot& s : Samples) {
    f.WriteByte(s.Bytes[0]);
    f.WriteByte(s.Bytes[1]);
    // Written as type 3 whatever Bytes[2] holds, because a length and floats follow.
    f.WriteByte(3);
    f.WriteByte(s.Flag);
    f.WriteInt(s.Count);
    if (s.Count > 0) f.WriteBytes(s.Data, s.Count * 4);
  }
  f.WriteBytes(Sound.Values, (int)sizeof Sound.Values);
  return f.Close();
}

int Engine::LoadFile(const char* path, Screen* screen, Engine* soundTarget) {
  BinaryFile f;
  int reserved = 0, version = 0;
  if (!f.Open(screen, path, "KVOENG", &reserved, &version, FileVersion, 0)) return 0;
  const int ok = Read(&f, version, soundTarget, 0);
  f.Close();
  return ok;
}
