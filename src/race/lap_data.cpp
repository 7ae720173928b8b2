/*
 * Records a car's lap into a binary file and writes a second file describing the car itself.
 * RafState carries the recording: OnLapDataName stores a name and sets 1, OpenRAF writes the
 * header and sets 2, WriteRAFFrame adds a record to memory per call, and CloseRAF fills in the
 * header's late fields, appends the records and returns to 0. Both files have fixed layouts, so
 * absent wheels, gears and settings are written as zeros instead of being left out.
 */
#include "race/lap_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "frame/constants.h"
#include "frame/text_helpers.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/track_path.h"
#include "screens/track_screen.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/track_table.h"
#include "world/world.h"

// The open file of a recording car: the header is written at the start, the
// frames gather here and go out in one write when the lap closes.
struct LapDataRecording {
  BinaryFile File;
  std::vector<unsigned char> Frames;
};

namespace {

constexpr float RadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr float RpmPerRadian = 60.0f / (2.0f * 3.14159265358979f);

// Little-endian fields into a byte record (the frames gather in memory).
struct RecordWriter {
  // The caller must have made room for everything it writes, as At simply moves past each field.
  unsigned char* At;
  void Byte(int v) { *At++ = (unsigned char)v; }
  // Low byte first: 0x1234 goes out as 34 12.
  void Short(int v) {
    Byte(v);
    Byte(v >> 8);
  }
  void Int(int32_t v) {
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) Byte((int)(u >> (8 * i)));
  }
  // Copies the bits of the float unchanged; the number is not converted to an integer.
  void Float(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Int((int32_t)u);
  }
  void Zero(int n) {
    std::memset(At, 0, (size_t)n);
    At += n;
  }
};

void WriteFloat(BinaryFile& f, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  f.WriteInt((int)u);
}

void WriteVec(BinaryFile& f, const Vec3& v) {
  WriteFloat(f, v.x);
  WriteFloat(f, v.y);
  WriteFloat(f, v.z);
}

void WriteFixedVec(BinaryFile& f, const FixedVec& v) {
  f.WriteInt(v.x);
  f.WriteInt(v.y);
  f.WriteInt(v.z);
}

void WriteZeros(BinaryFile& f, int n) {
  for (int i = 0; i < n; ++i) f.WriteByte(0);
}

// The centre of mass in world coordinates, 16.16.
FixedVec CentreOfMassInWorld(const Car& car) {
  // The centre of mass is kept in car axes, so it is turned by the orientation before the position
  // is added.
  Vec3 turned;
  car.Orientation.TimesVec(car.CentreOfMass, turned);
  return AddFixed(car.Position, ToFixed(turned));
}

// Tyre air temperature in degrees Celsius, clamped to a byte.
float TyreCelsius(const Wheel& w) {
  // Written as a negated test so that NaN is turned away along with zero and negative masses.
  if (!(w.AirMass > 0.0f)) return 0.0f;
  // Heat over mass times 1005 is in kelvin: 14731 with a mass of 0.05 gives 293.15, or 20 degrees.
  const float c = w.AirHeat / (w.AirMass * 1005.0f) - 273.15f;
  return std::isfinite(c) ? c : 0.0f;
}

// Clamped before rounding, so the result fits one byte: 20.6 gives 21, 300 gives 255.
int TyreTemperatureByte(const Wheel& w) { return (int)std::lround(std::clamp(TyreCelsius(w), 0.0f, 255.0f)); }

// The camber of the wheel from its camber direction (cosine, sine).
float CamberAngle(const Wheel& w) { return std::atan2(w.CamberDirection[1], w.CamberDirection[0]); }

// GearCount has two entries beyond the forward gears, so 7 means 5 forward. The cap of 7 matches
// the seven ratio slots in both files.
int ForwardGears(const Car& car) { return std::clamp(car.GearCount - 2, 0, 7); }

float ForwardRatio(const Car& car, int i) { return i < ForwardGears(car) ? car.GearRatio[i] : 0.0f; }

float SetupAntiRoll(const Car& car, int axle) { return car.Setup ? car.Setup->Axles[axle].AntiRoll : 0.0f; }

float Wheelbase(const Car& car) { return car.Wheelbase; }

// The logical path of a name in the lap-data folder, made when missing.
void RafPath(char* out, int size, const char* format, const char* name) {
  // The outer folder comes first, as the inner one cannot be made without it.
  CreateDirectoryA("data");
  CreateDirectoryA("data\\raf");
  std::snprintf(out, size, format, name);
}

// The configuration name, cut to 11 characters with "_REV" when reversed.
void ConfigurationField(char out[16], const World* world) {
  // All 16 bytes are cleared first because the whole field goes to the file, including what lies
  // behind the text. Eleven characters and the suffix make 15, leaving a closing zero.
  std::memset(out, 0, 16);
  if (!world) return;
  const char* name = world->GetConfigName();
  if (!name) return;
  if (world->Reversed)
    std::snprintf(out, 16, "%.11s_REV", name);
  else
    std::snprintf(out, 16, "%.15s", name);
}

void LightSchemeField(char out[16], const World* world) {
  std::memset(out, 0, 16);
  if (!world) return;
  char text[64];
  FormatLightSchemeName(text, sizeof text, FindTrackInfo(world->TrackName, nullptr), world->LightSchemeIndex);
  std::snprintf(out, 16, "%.15s", text);
}

// The distance stored at the finish node, or 0 when there is no path or the node index is out of
// range.
float LapLength(const World* world) {
  const TrackPath* path = world ? world->Path : nullptr;
  if (!path || !path->Nodes || path->FinishNode < 0 || path->FinishNode >= path->NodeCount) return 0.0f;
  return path->Nodes[path->FinishNode].Distance;
}

// The fields come to 48 bytes and the zeros fill them up to 128, the size written for an absent
// wheel; a new field must come out of those zeros.
void WriteHeaderWheel(BinaryFile& f, const Car& car, const Wheel& w) {
  const Axle& axle = car.Axles[w.AxleIndex & 1];
  WriteVec(f, w.Position - car.CentreOfMass);
  WriteFloat(f, axle.Radius);
  WriteFloat(f, axle.TyreWidth);
  WriteFloat(f, w.Mass);
  f.WriteInt(0);
  f.WriteByte(0);
  // The tyre chosen in the setup goes before the axle's own.
  f.WriteByte(car.Setup ? car.Setup->Axles[w.AxleIndex & 1].TyreType : axle.TyreType);
  f.WriteByte(0);
  f.WriteByte(0);
  WriteFloat(f, w.SpringRate);
  WriteFloat(f, w.BumpDamping);
  WriteFloat(f, w.ReboundDamping);
  WriteFloat(f, w.MaxTravel);
  WriteZeros(f, 80);
}

// The header from offset 32 on.
void WriteHeaderBody(BinaryFile& f, const Car& car, const RacePlayer& slot) {
  const World* world = CurrentWorld;
  WriteTextPlain(&f, slot.Info.Name, 24);
  WriteTextPlain(&f, slot.Info.Plate, 8);
  WriteFixedString(&f, car.CarCode, 32);
  WriteFixedString(&f, world ? world->TrackName : "", 32);
  char field[16];
  ConfigurationField(field, world);
  f.WriteBytes(field, 16);
  LightSchemeField(field, world);
  f.WriteBytes(field, 16);
  WriteZeros(f, 8);
  f.WriteByte(slot.Info.Flags & 0xFF);
  const int wheels = std::clamp(car.WheelCount, 0, 4);
  f.WriteByte(wheels);
  // This byte stands at offset 170 and the four times start at 172. CloseRAF seeks to those
  // numbers, so any change of size above here must be carried over there.
  f.WriteByte(0);  // lap validity, at the close
  f.WriteByte(world ? world->GetCheckpointCount() : 0);
  for (int i = 0; i < 4; ++i) f.WriteInt(0);  // the lap's times, at the close
  float wheelMass = 0.0f;
  for (int i = 0; i < wheels; ++i) wheelMass += car.Wheels[i].Mass;
  WriteFloat(f, car.Mass);
  // The car's mass without its wheels.
  WriteFloat(f, car.Mass - wheelMass);
  WriteFloat(f, SetupAntiRoll(car, 0));
  WriteFloat(f, SetupAntiRoll(car, 1));
  WriteFloat(f, Wheelbase(car));
  f.WriteByte(ForwardGears(car));
  WriteZeros(f, 3);
  for (int i = 0; i < 7; ++i) WriteFloat(f, ForwardRatio(car, i));
  WriteZeros(f, 272);
  // Four blocks are written whatever the wheel count, so the frames begin at the same offset for
  // every car.
  for (int i = 0; i < 4; ++i) {
    if (i < wheels)
      WriteHeaderWheel(f, car, car.Wheels[i]);
    else
      WriteZeros(f, 128);
  }
}

// Scales by 32767 so that 1 still fits a short: 0.5 becomes 16384 and -1 becomes -32767. The clamp
// catches axes slightly longer than 1.
int16_t AxisShort(float v) { return (int16_t)std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }

}  // namespace

// Takes the answer of the name dialog and arms the viewed car; no file is made until OpenRAF.
void OnLapDataName(const char* name) {
  Car* car = GetViewedCar();
  if (!car) {
    AddErrorMessage("no cars in race");
    return;
  }
  // The name stays fixed while a file is being recorded.
  if (car->RafState == 2) {
    AddErrorMessage(Text(T_3a_alrdyout));
    return;
  }
  // An empty answer disarms the car and forgets the name.
  if (!name || !name[0]) {
    car->RafState = 0;
    car->RafName[0] = 0;
    AddInfoMessage(Text(T_3a_nodtaout));
    return;
  }
  // The name becomes a path: only a plain file name that fits is taken.
  if (strlen(name) >= sizeof car->RafName || !IsPlainFileName(name)) {
    char text[128];
    std::snprintf(text, sizeof text, "%s %.60s", Text(T_3a_cnocolon), name);
    AddErrorMessage(text);
    return;
  }
  std::snprintf(car->RafName, sizeof car->RafName, "%s", name);
  car->RafState = 1;
  char text[128];
  std::snprintf(text, sizeof text, Text(T_3a_nxtlpout), car->RafName);
  AddInfoMessage(text);
}

// Fits OnLapDataName to the dialog's callback, dropping the screen and the extra value.
static void LapDataNamed(Screen*, const char* text, intptr_t) { OnLapDataName(text); }

void AskLapDataName(Screen* parent) {
  AskText(parent, LapDataNamed, Text(T_3a_namenldf), 32, 0, "", 0, TEXT_FILE_NAME, nullptr);
}

// Creates the file and writes everything known at the start of a lap. Returns 1 when recording has
// begun; a recording still running is closed first.
int OpenRAF(Car* car) {
  if (!car) return 0;
  if (car->RafRecording) CloseRAF(car);
  // Cleared before anything can fail, so each early return leaves the car disarmed.
  car->RafState = 0;
  char path[96];
  RafPath(path, sizeof path, "data\\raf\\%s.raf", car->RafName);
  LapDataRecording* rec = new LapDataRecording;
  BinaryFile& f = rec->File;
  // The name is checked again right before use, and the tests run left to right, so nothing is
  // created for a name that fails.
  if (!car->RafName[0] || !IsPlainFileName(car->RafName) || !f.Create(nullptr, path, "KVORAF", 0, RafVersion)) {
    AddErrorMessage(Text(T_3a_outcnopn));
    delete rec;
    return 0;
  }
  f.WriteByte(2);
  WriteZeros(f, 3);
  f.WriteShort(RafHeaderSize);
  f.WriteShort(RafFrameSize);
  f.WriteShort(RafWheelBlockSize);
  f.WriteShort(RafFirstWheelBlock);
  f.WriteInt(0);  // frames, at the close
  f.WriteInt(0);
  WriteFloat(f, LapLength(CurrentWorld));
  // The file already exists by now. Without a race slot there is no player name or plate for the
  // header, so the replacement is abandoned and Stream cleared before rec is deleted.
  const RacePlayer* slot = car->FindRaceSlot();
  if (!slot) {
    AddErrorMessage(Text(T_3d_outnoply));
    AbandonReplacingFile(&f.Replacement);
    f.Stream = nullptr;
    delete rec;
    return 0;
  }
  WriteHeaderBody(f, *car, *slot);
  rec->Frames.reserve(RafFrameSize * 12000);  // two minutes of steps
  // The car receives the recording once the header is complete, so WriteRAFFrame never meets a
  // half-prepared one.
  car->RafRecording = rec;
  car->RafFrames = 0;
  car->RafState = 2;
  AddInfoMessage(Text(T_3d_outstart));
  return 1;
}

// Adds one record: 64 bytes for the car, then four wheel blocks of 32, 192 in all. The writes must
// add up to RafFrameSize, or records would overlap or leave gaps.
void WriteRAFFrame(Car* car) {
  LapDataRecording* rec = car ? car->RafRecording : nullptr;
  if (!rec || car->RafState != 2) return;
  const size_t at = rec->Frames.size();
  rec->Frames.resize(at + RafFrameSize);
  // The pointer is taken after the resize, which may have moved the whole buffer.
  RecordWriter w{rec->Frames.data() + at};
  const Car& c = *car;
  const float lock = c.Setup ? (float)c.Setup->Lock : 0.0f;
  w.Float(c.CarEngine.Throttle);
  w.Float(c.Brake);
  // Input 32768 is straight ahead. With 49152 and a lock of 30 degrees the result is -15 degrees,
  // written as -0.262 radians. Without a setup the lock is 0 and so is the angle.
  w.Float(-((float)c.Inputs.Values[CarInputs::Steer] - 32768.0f) / 32768.0f * lock * RadiansPerDegree);
  w.Float(c.CarEngine.ClutchEngage);
  w.Float(c.Handbrake);
  w.Byte(std::clamp(c.Gear, 0, 255));
  w.Zero(3);
  w.Float(c.Speed);
  w.Float((float)c.LapDistance);
  const FixedVec centre = CentreOfMassInWorld(c);
  w.Int(centre.x);
  w.Int(centre.y);
  w.Int(centre.z);
  w.Float(c.CarEngine.Speed);
  w.Float(c.PathDistance);
  const float* m = c.Orientation.m;
  // Stores the right and forward axes; the up axis is left out, since it follows from these two.
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 3; ++row) w.Short(AxisShort(m[row * 3 + col]));
  const int wheels = std::clamp(c.WheelCount, 0, 4);
  for (int i = 0; i < 4; ++i) {
    if (i >= wheels) {
      // A missing wheel still takes its block, which keeps the record's length the same.
      w.Zero(RafWheelBlockSize);
      continue;
    }
    const Wheel& wh = c.Wheels[i];
    w.Float(wh.Compression);
    w.Float(wh.CompressionSpeed);
    Vec3 force;
    // Turns the force from world axes into the car's own.
    c.Orientation.TransposeTimesVec(wh.Force, force);
    w.Float(force.x);
    w.Float(force.y);
    w.Float(force.z);
    w.Float(wh.AngularVelocity);
    w.Float(CamberAngle(wh));
    w.Byte(TyreTemperatureByte(wh));
    w.Zero(3);
  }
  ++car->RafFrames;
}

// Ends a recording in one of two ways: in state 2 the file is completed and saved, in any other
// state it is dropped.
void CloseRAF(Car* car) {
  if (!car) return;
  LapDataRecording* rec = car->RafRecording;
  // Detached from the car at once, so no later frame can reach a recording that is about to be
  // deleted.
  car->RafRecording = nullptr;
  // Must be read before the next line clears RafState.
  const int wasRecording = car->RafState == 2 && rec;
  car->RafState = 0;
  if (!rec) return;
  if (!wasRecording) {
    AbandonReplacingFile(&rec->File.Replacement);
    rec->File.Stream = nullptr;
    delete rec;
    return;
  }
  AddInfoMessage(Text(T_3d_outfinis));
  BinaryFile& f = rec->File;
  FILE* stream = f.Stream;
  const Race* race = CurrentRace;
  // The header's fields known only now, then the frames in one write.
  std::fseek(stream, 20, SEEK_SET);
  f.WriteInt(car->RafFrames);
  // Validity and times are overwritten in place, at the offsets where WriteHeaderBody put zeros.
  std::fseek(stream, 170, SEEK_SET);
  f.WriteByte(race ? race->CurrentLapValid : 0);
  std::fseek(stream, 172, SEEK_SET);
  // Times go out multiplied by ten: 9050 is written as 90500.
  for (int i = 0; i < 4; ++i) f.WriteInt(car->SplitTimes[i] * 10);
  // The end of the file is still the end of the header, so the frames follow it directly.
  std::fseek(stream, 0, SEEK_END);
  f.WriteBytes(rec->Frames.data(), (int)rec->Frames.size());
  if (!f.Close()) AddErrorMessage(Text(T_3a_outcnopn));
  delete rec;
}

namespace {

// Fills 128 bytes like the recording's wheel block, but with a different layout.
void WriteInfoWheel(BinaryFile& f, const Car& car, const Wheel& w) {
  const int a = w.AxleIndex & 1;
  const Axle& axle = car.Axles[a];
  // Any Side other than exactly 1 counts as -1. Toe, camber and caster are multiplied by it, so
  // equal settings on the two sides come out with opposite signs.
  const float side = w.Side == 1.0f ? 1.0f : -1.0f;
  f.WriteByte(car.Setup ? car.Setup->Axles[a].TyreType : axle.TyreType);
  WriteZeros(f, 3);
  WriteFloat(f, w.Mass);
  WriteFloat(f, TyreCelsius(w));
  WriteFloat(f, w.SetPressure);
  WriteVec(f, w.Position - car.CentreOfMass);
  WriteFloat(f, w.Inertia);
  WriteFloat(f, axle.Radius);
  WriteFloat(f, axle.TyreWidth);
  WriteFloat(f, axle.RimRadius);
  WriteFloat(f, axle.Track);
  WriteFloat(f, w.SpringRate);
  WriteFloat(f, w.BumpDamping);
  WriteFloat(f, w.ReboundDamping);
  WriteFloat(f, SetupAntiRoll(car, a));
  WriteFloat(f, side * w.Toe);
  WriteFloat(f, side * CamberAngle(w));
  WriteFloat(f, side * axle.Caster * RadiansPerDegree);
  WriteFloat(f, axle.HubOffset);
  WriteFloat(f, w.MaxTravel);
  WriteFloat(f, w.GripLimit);
  WriteFloat(f, w.RestTrackX);
  f.WriteInt(0);
  WriteFloat(f, axle.TyreStiffness);
  WriteFloat(f, w.PeakSlip);
  f.WriteInt(0);
  f.WriteInt(0);
  WriteZeros(f, 16);
}

// Wheels in the order rear left, rear right, front left, front right;
// -1 where the car has none.
void InfoWheelOrder(const Car& car, int order[4]) {
  for (int i = 0; i < 4; ++i) order[i] = -1;
  const int wheels = std::clamp(car.WheelCount, 0, 4);
  for (int i = 0; i < wheels; ++i) {
    const Wheel& w = car.Wheels[i];
    // Axle 1 adds 2 and Side 1 adds 1, so the front right wheel lands in place 3. If two wheels
    // claim one place, the first keeps it.
    const int at = ((w.AxleIndex & 1) ? 2 : 0) + (w.Side == 1.0f ? 1 : 0);
    if (order[at] < 0) order[at] = i;
  }
}

}  // namespace

// Writes the car as it stands now, independent of any recording. Returns 1 once the file has been
// closed without error.
int WriteCarInfoFile(Car* car) {
  if (!car) return 0;
  char path[96];
  RafPath(path, sizeof path, "data\\raf\\%s_info.bin", car->CarCode);
  BinaryFile f;
  // The car code becomes part of the path, so it has to pass the same test as a typed name.
  if (!IsPlainFileName(car->CarCode) || !f.Create(nullptr, path, "KVO_CI", 0, CarInfoVersion)) {
    AddErrorMessage(Text(T_3a_outcnopn));
    return 0;
  }
  const Car& c = *car;
  // Three characters of the code and a closing zero.
  char code[4] = {};
  std::memcpy(code, c.CarCode, 3);
  f.WriteBytes(code, 4);
  int seats = 0;
  if (c.DriverModel >= 0) {
    // Passengers holds two bits per seat, and any non-zero pair means taken. With rear seats, a
    // value of 5 fills the first two pairs, so seats becomes 1 + 2 + 4 = 7.
    const int passengers = c.Setup ? c.Setup->Passengers : 0;
    int steerAnim = 0, rearSeats = 0;
    c.GetLayoutFlags(&steerAnim, &rearSeats);
    seats = 1;
    if (passengers & 3) seats |= 2;
    if (rearSeats) {
      if (passengers >> 2 & 3) seats |= 4;
      if (passengers >> 4 & 3) seats |= 8;
      if (passengers > 63) seats |= 16;
    }
  }
  f.WriteByte(seats);
  WriteZeros(f, 3);
  for (float v : c.Orientation.m) WriteFloat(f, v);
  WriteFixedVec(f, CentreOfMassInWorld(c));
  WriteFixedVec(f, c.Position);
  // Positions in this file count from the centre of mass, so the car's own origin is that vector
  // negated.
  WriteVec(f, Vec3{} - c.CentreOfMass);
  WriteVec(f, c.SeatPosition - c.CentreOfMass);
  WriteZeros(f, 28);
  for (const AeroElement& e : c.Aero) {
    // An element without this flag still takes its 20 bytes, so those after it keep their places.
    if (e.Flags & 1) {
      WriteVec(f, e.Position - c.CentreOfMass);
      WriteFloat(f, e.LiftBase);
      WriteFloat(f, e.DragBase);
    } else {
      WriteZeros(f, 20);
    }
  }
  for (float v : c.BodyInertia.m) WriteFloat(f, v);
  WriteZeros(f, 12);
  WriteFloat(f, c.CarEngine.MaxTorque);
  // From radians per second to revolutions per minute: 100 becomes about 955.
  WriteFloat(f, c.CarEngine.MaxTorqueSpeed * RpmPerRadian);
  WriteFloat(f, c.CarEngine.MaxPower);
  WriteFloat(f, c.CarEngine.MaxPowerSpeed * RpmPerRadian);
  WriteFloat(f, c.Fuel);
  WriteFloat(f, c.Mass);
  // The wheelbase and the front axle's share of the weight from where the
  // centre of mass stands between the axles.
  const float base = Wheelbase(c);
  WriteFloat(f, base);
  // With a base of 2.5, the rear axle at -1.2 and the centre of mass at 0, this gives 1 - 1.3 /
  // 2.5 = 0.48. A base of zero writes 0 instead of dividing.
  WriteFloat(f, base > 0.0f ? 1.0f - (base - (c.CentreOfMass.y - c.AxleY[0])) / base : 0.0f);
  f.WriteByte(ForwardGears(c));
  f.WriteByte(c.DriveLayout);
  WriteZeros(f, 2);
  // The share is written for layout 3 alone; for other layouts the field is 0.
  WriteFloat(f, c.DriveLayout == 3 ? c.FrontTorqueShare : 0.0f);
  WriteFloat(f, c.DrivetrainEfficiency);
  f.WriteInt(0);
  WriteFloat(f, c.ReverseRatio);
  for (int i = 0; i < 7; ++i) WriteFloat(f, ForwardRatio(c, i));
  WriteFloat(f, base);
  WriteZeros(f, 12);
  // The setup keeps percentages and the file takes fractions: 50 becomes 0.5.
  WriteFloat(f, c.Setup ? c.Setup->ParallelSteer * 0.01f : 0.0f);
  WriteFloat(f, c.Setup ? c.Setup->MaxBrakeTorque : 0.0f);
  WriteFloat(f, c.Setup ? c.Setup->BrakeBalance * 0.01f : 0.0f);
  WriteZeros(f, 20);
  int order[4];
  // The car's own wheel order may differ from the file's, so the blocks are written through this
  // table.
  InfoWheelOrder(c, order);
  for (int i = 0; i < 4; ++i) {
    if (order[i] >= 0)
      WriteInfoWheel(f, c, c.Wheels[order[i]]);
    else
      WriteZeros(f, 128);
  }
  // A failed close means the file was not completed, so it is reported in the same way as a failed
  // open.
  if (!f.Close()) {
    AddErrorMessage(Text(T_3a_outcnopn));
    return 0;
  }
  return 1;
}
