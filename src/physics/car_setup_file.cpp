// The setup body in files and car definitions, with the conversions of the
// older formats, and the setup files.
#include <cmath>

#include "frame/binary_file.h"
#include "frame/constants.h"
#include "physics/car_setup.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/colours.h"

// A converted old value as a byte: NaN gives 0, the rest is limited to 0..255
// before rounding (CarSetup::Clamp then narrows it to the field's range).
static uint8_t ByteOf(float v) {
  // Negated because a comparison with NaN is false, so NaN takes this exit too.
  if (!(v > 0.0f)) return 0;
  if (v > 255.0f) return 255;
  return (uint8_t)std::lround(v);
}
static uint16_t WordOf(float v) {
  if (!(v > 0.0f)) return 0;
  if (v > 65535.0f) return 65535;
  return (uint16_t)std::lround(v);
}

static void ReadBytesTo(BinaryFile* f, uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = (uint8_t)f->ReadByte();
}

// Two numbers choose the layout: the version passed in and, from 250 on, a level byte that opens
// the body; older bodies count as level 0. Fields go straight into *s, so a refused record can
// leave it partly overwritten.
int CarSetup::Read(CarSetup* s, BinaryFile* f, int version) {
  int level = 0;
  if (version >= 250) {
    level = f->ReadByte();
    if (level > SetupFormatLevel) return 0;
    f->ReadByte();
    f->ReadByte();
    f->ReadByte();
    s->Flags = (uint8_t)f->ReadByte();
    s->Spare1 = (uint8_t)f->ReadByte();
    s->Spare2 = (uint8_t)f->ReadByte();
    s->TyreBrand = (uint8_t)f->ReadByte();
  } else {
    s->Flags = s->Spare1 = s->Spare2 = s->TyreBrand = 0;
  }
  s->MaxBrakeTorque = f->ReadFloat();
  if (level < 2) {
    f->ReadFloat();
    // Old percentages are 16-bit fractions: 65535 / 655 gives 100 and 32768 / 655 gives 50. The
    // wings use the same scale and are cut to their degree limits by Clamp.
    s->BrakeBalance = ByteOf((float)((f->ReadShort() & 0xffff) / 655));
    f->ReadShort();
    s->RearWing = ByteOf((float)((f->ReadShort() & 0xffff) / 655));
    s->FrontWing = ByteOf((float)((f->ReadShort() & 0xffff) / 655));
  } else {
    // Fills RearWing, FrontWing and the two zero bytes in one go, so these fields must stay
    // adjacent and in this order.
    ReadBytesTo(f, &s->RearWing, 4);
  }
  if (version < 250) {
    const float a = f->ReadFloat(), b = f->ReadFloat(), e = f->ReadFloat();
    const int d = f->ReadShort() & 0xffff;
    s->Lock = ByteOf(a * 180.0f / Pi);
    s->ParallelSteer = ByteOf(b * 100.0f);
    s->CentreDiff = 1;
    s->CentreViscous = ByteOf(e);
    s->Zero18 = 0;
    s->TorqueSplit = ByteOf((float)d * 100.0f / 65535.0f);
  } else {
    s->Lock = (uint8_t)f->ReadByte();
    s->ParallelSteer = (uint8_t)f->ReadByte();
    const int balance = f->ReadByte();
    // Below level 2 the balance already came from the word above; this byte is read only to keep
    // the position.
    if (level == 2) s->BrakeBalance = (uint8_t)balance;
    ReadBytesTo(f, &s->EngineBrake, 5);
    // The seventh gear is stored ahead of the final drive, apart from the other six; Write keeps
    // the same order.
    s->Gears[6] = (uint16_t)f->ReadShort();
  }
  s->FinalDrive = (uint16_t)f->ReadShort();
  for (int i = 0; i < 6; ++i) s->Gears[i] = (uint16_t)f->ReadShort();
  ReadBytesTo(f, &s->Passengers, 4);
  for (AxleSetup& a : s->Axles) {
    float* values = &a.RideHeight;
    for (int i = 0; i < 6; ++i) values[i] = f->ReadFloat();
    if (level == 0) {
      const float t = f->ReadFloat();
      // Radians to steps of 0.1 degrees around 9: an angle of 0 gives 9, and pi/200 (0.9 degrees)
      // gives 18.
      a.Toe = ByteOf((PiOver200 + t) * 9.0f / PiOver200);
      a.Caster = 0;
      a.Zero27 = 0;
    } else {
      ReadBytesTo(f, &a.Toe, 4);
    }
    if (level < 2) {
      const float k = f->ReadFloat();
      // One old angle serves both sides: 0 gives 45, and pi/40 (4.5 degrees) gives 90.
      a.CamberLeft = a.CamberRight = ByteOf((PiOver40 + k) * 45.0f / PiOver40);
    } else {
      ReadBytesTo(f, &a.CamberLeft, 4);
    }
    if (version < 250) {
      const float v = f->ReadFloat();
      // The old body holds only a viscous value here, so the type is set to viscous and the locks
      // get a fixed 25 per cent.
      a.Differential = 2;
      a.Viscous = ByteOf(v);
      a.PowerLock = a.CoastLock = 25;
    } else {
      ReadBytesTo(f, &a.Differential, 4);
    }
    // Level 0 keeps the tyre type here; later levels have it among the four bytes read from Toe
    // on.
    if (level == 0) a.TyreType = (uint8_t)(int8_t)f->ReadByte();
    if (level < 2) {
      const float p = f->ReadFloat();
      // A factor of a thousand brings the old pressure to kPa: 180000 becomes 180.
      a.PressureLeft = a.PressureRight = WordOf(p * 0.001f);
    } else {
      a.PressureLeft = (uint16_t)f->ReadShort();
      a.PressureRight = (uint16_t)f->ReadShort();
    }
  }
  if (f->PastEnd) return 0;
  Clamp(s);
  return 1;
}

// Writes the newest level only, in the order Read expects for it; a change to one needs the same
// change in the other.
void CarSetup::Write(const CarSetup* s, BinaryFile* f) {
  f->WriteByte(SetupFormatLevel);
  f->WriteByte(0);
  f->WriteByte(0);
  f->WriteByte(0);
  f->WriteBytes(&s->Flags, 4);
  f->WriteBytes(&s->MaxBrakeTorque, 4);
  f->WriteBytes(&s->RearWing, 12);
  f->WriteShort(s->Gears[6]);
  f->WriteShort(s->FinalDrive);
  for (int i = 0; i < 6; ++i) f->WriteShort(s->Gears[i]);
  f->WriteBytes(&s->Passengers, 4);
  for (const AxleSetup& a : s->Axles) {
    f->WriteBytes(&a.RideHeight, 20);
    // Stands in for Spare: four zero bytes read back as the float 0.
    f->WriteInt(0);
    f->WriteBytes(&a.Toe, 12);
    f->WriteShort(a.PressureLeft);
    f->WriteShort(a.PressureRight);
  }
}

int SetupEntry::Read(SetupEntry* e, BinaryFile* f, int version) {
  f->ReadBytes(e->Name, 16);
  // Ends the name even when all 16 bytes were in use.
  e->Name[15] = 0;
  return CarSetup::Read(&e->Setup, f, version);
}

int CarSetup::SaveToFile(const CarSetup* s, const char* path) {
  BinaryFile f;
  if (!f.Create(nullptr, path, "ZNSETT", 0, SetupFileVersion)) return 0;
  Write(s, &f);
  return f.Close();
}

int CarSetup::LoadFromFile(CarSetup* s, const char* path) {
  BinaryFile f;
  int reserved = 0, version = 0;
  if (!f.Open(nullptr, path, "ZNSETT", &reserved, &version, SetupFileVersion, 0)) return 0;
  // Starts from the current setup, so a field that an older layout does not set keeps its present
  // value.
  CarSetup read = *s;
  const int ok = version >= 248 && Read(&read, &f, version);
  f.Close();
  if (!ok) {
    AddMessageLatin(Text(T_3a_cnocolon), path, &TextPalette.LightRed);
    return 0;
  }
  *s = read;
  return 1;
}
