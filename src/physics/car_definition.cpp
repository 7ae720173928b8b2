// Reading a car from its built-in definition block.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "frame/binary_file.h"
#include "frame/text_helpers.h"
#include "graphics/shared_textures.h"
#include "physics/car.h"
#include "physics/car_old_definitions.h"
#include "physics/car_tables.h"
#include "physics/vehicle_types.h"
#include "platform/paths.h"
#include "screens/player_profile.h"
#include "ui/message_lines.h"

// Records of at least minSize bytes each that can still follow in the block.
static int CountFits(const BinaryFile& f, int count, int minSize) {
  // Checked before anything is allocated, so a damaged count cannot ask for a huge array. A count
  // of zero fits.
  if (f.PastEnd || count < 0) return 0;
  // A stream has no known end to measure against, so a fixed ceiling is used instead.
  if (f.Mode == BinaryFile::StreamMode) return count <= 100000;
  return (long)count * minSize <= (long)(f.ReadEnd - f.ReadPtr);
}

static Vec3 ReadVec3(BinaryFile& f) {
  Vec3 v;
  v.x = f.ReadFloat();
  v.y = f.ReadFloat();
  v.z = f.ReadFloat();
  return v;
}

// Finds the built-in block by name and reads it from memory. Returns 0 for an unknown name or a
// block under 8 bytes, in which case the car is unchanged; a failure inside ReadDefinition can
// leave it partly read.
int Car::LoadDefinition(const char* name, int flags, int driverModel, int setupIndex, const CarSetup* setupRecord,
                        int colourIndex, const ColourScheme* colourRecord, int skinLimit, const char* plate,
                        int definitionOnly, const char* helmetName, int helmetValue) {
  const int index = FindCarName(name);
  if (index < 0) return 0;
  const unsigned char* data = nullptr;
  int length = 0;
  GetCarDataBlock(index, &data, &length);
  if (!data || length < 8) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(data, length, &reserved, &version);
  SetHelmet(helmetName ? helmetName : "", helmetValue);
  const int ok = ReadDefinition(f, version, name, flags, driverModel, setupIndex, setupRecord, colourIndex,
                                colourRecord, skinLimit, plate, definitionOnly);
  f.Close();
  return ok;
}

// Replaces both lists. The old array is freed and its count set to zero before the new count is
// judged, so a refused count leaves an empty list and not a stale pointer.
void Car::ReadPointsAndLinks(BinaryFile& f, int version) {
  const int points = f.ReadInt();
  delete[] CarPoints;
  CarPoints = nullptr;
  CarPointCount = 0;
  if (CountFits(f, points, 20) && points > 0) {
    CarPoints = new CarPoint[points]();
    CarPointCount = points;
    for (int i = 0; i < points; ++i) CarPoint::Read(&CarPoints[i], f);
  }
  const int links = f.ReadInt();
  delete[] CarLinks;
  CarLinks = nullptr;
  CarLinkCount = 0;
  if (CountFits(f, links, 12) && links > 0) {
    CarLinks = new CarLink[links]();
    CarLinkCount = links;
    for (int i = 0; i < links; ++i) CarLink::Read(&CarLinks[i], f);
  }
}

// The setup or colour scheme in use: -1 the caller's record, a valid index
// the built-in one, anything else entry 0 with a message.
template <typename T>
static T* ChooseEntry(int* index, int count, T* builtIn, T* own, const T* record, const char* message) {
  if (*index == -1) {
    // Without a record, the car's own entry is used as it already stands.
    if (record) *own = *record;
    return own;
  }
  if (*index < 0 || *index >= count) {
    *index = 0;
    AddErrorMessage(message);
  }
  // With no built-in entries the car's own one is used, although the index has been set to 0.
  return count > 0 ? &builtIn[*index] : own;
}

// Reads the block strictly in sequence: each read moves the position for the next, so even unused
// values must be read. Returns 0 as soon as a count, type or part is bad; members read before that
// keep their new values.
int Car::ReadDefinition(BinaryFile& f, int version, const char* name, int flags, int driverModel, int setupIndex,
                        const CarSetup* setupRecord, int colourIndex, const ColourScheme* colourRecord,
                        int skinLimit, const char* plate, int definitionOnly) {
  // A definition-only read leaves the plate, driver side and driver model alone.
  if (!definitionOnly) {
    memset(PlateText, 0, sizeof PlateText);
    if (plate) memcpy(PlateText, plate, strnlen(plate, sizeof PlateText));
    // A car read again gives its old plate back first.
    if (PlateHandle >= 0) ReleasePlateHandle(PlateHandle);
    PlateHandle = GetPlateHandle(PlateText);
    LeftHandDrive = flags & 1;
    DriverModel = driverModel;
  }
  DefFlags = (uint32_t)f.ReadInt();
  TypeIndex = f.ReadInt();
  // TypeIndex later indexes kShiftTimes and VehicleTypes without another check, so it must be in
  // range from here on.
  if (f.PastEnd || TypeIndex < 0 || TypeIndex >= VehicleTypeCount) return 0;
  if (DefFlags & DefGearboxType) {
    GearboxType = f.ReadInt();
  } else {
    // Without the flag the block holds n triples of floats in place of a gearbox type. They are
    // read past, 12 bytes each, and the type is worked out below once CarCode is known.
    const int n = f.ReadInt();
    if (!CountFits(f, n, 12)) return 0;
    for (int i = 0; i < n * 3; ++i) f.ReadFloat();
  }
  DriveLayout = (uint8_t)f.ReadByte();
  // DriveLayout uses one byte of four; the other three are skipped.
  for (int i = 0; i < 3; ++i) f.ReadByte();
  DefinitionValue = f.ReadFloat();
  if (!CarEngine.Read(&f, version, &CarEngine, 1)) return 0;

  const int setups = f.ReadInt();
  if (!CountFits(f, setups, 16 + 40)) return 0;
  delete[] BuiltInSetups;
  BuiltInSetups = setups ? new SetupEntry[setups]() : nullptr;
  SetupCount = setups;
  for (int i = 0; i < setups; ++i)
    if (!SetupEntry::Read(&BuiltInSetups[i], &f, version)) return 0;
  const int colours = f.ReadInt();
  if (!CountFits(f, colours, 48)) return 0;
  delete[] ColourSchemes;
  ColourSchemes = colours ? new ColourScheme[colours]() : nullptr;
  ColourCount = colours;
  for (int i = 0; i < colours; ++i) ColourSchemes[i].Read(f);
  DefaultVariant = f.ReadInt();
  const int options = f.ReadInt();
  // Options is a fixed array, so a larger count is refused, not cut short.
  if (f.PastEnd || options < 0 || options > MaxOptions) return 0;
  OptionCount = options;
  memset(Options, 0, sizeof Options);
  for (int i = 0; i < options; ++i) {
    f.ReadBytes(Options[i].Name, 12);
    // The last byte is forced to zero, so a name has at most 11 characters.
    Options[i].Name[11] = 0;
    Options[i].Variant = f.ReadInt();
  }
  if (f.PastEnd) return 0;
  // A definition-only read ends here, with engine, setups, colours and options but no model,
  // wheels or placement.
  if (definitionOnly) return 1;

  EnginePosition = ReadVec3(f);
  SeatPosition = ReadVec3(f);
  RearSeatPosition = (DefFlags & DefRearSeats) ? ReadVec3(f) : Vec3{};
  TankPosition = ReadVec3(f);
  ExtraMassPosition = ReadVec3(f);
  ExtraMass = f.ReadFloat();
  SparePosition = ReadVec3(f);
  SpareAngle = f.ReadFloat();
  SteeringTurn = f.ReadFloat();
  ColumnAngles[0] = f.ReadFloat();
  ColumnAngles[1] = f.ReadFloat();
  // Flagged fields are present in the block only when their bit is set; otherwise the member keeps
  // its value.
  if (DefFlags & DefWheelbaseExtra) WheelbaseExtra = f.ReadFloat();
  if (DefFlags & DefFuelCapacity) FuelCapacity = f.ReadFloat();
  ClutchRampTime = f.ReadFloat();
  CutTime = f.ReadFloat();
  BlipTime = f.ReadFloat();
  static const float kShiftTimes[VehicleTypeCount] = {0.08f, 0.3f, 0.3f, 0.3f, 0.08f, 0.2f,
                                                       0.08f, 0.08f, 0.08f, 0.08f, 0.04f, 0.08f};
  // The three times just read only move the position on; the table's value for the type replaces
  // them. Type 1, for example, gets 0.3 s for the clutch ramp, cut and blip alike, which
  // StepControls counts down by dt.
  ClutchRampTime = CutTime = BlipTime = kShiftTimes[TypeIndex];
  HasTractionControl = f.ReadInt();
  // These two values follow only when the traction field is not zero.
  if (HasTractionControl) f.ReadInt(), f.ReadInt();
  ClockType = f.ReadInt();
  f.ReadInt();
  f.ReadInt();
  // A driver sitting within 0.2 of the centre line has no left or right side, so the caller's flag
  // is dropped.
  if (std::fabs(SeatPosition.x) < 0.2f) LeftHandDrive = 0;
  f.ReadBytes(CarCode, 4);
  CarCode[3] = 0;
  // Must follow the reading of CarCode, which selects the profile record and the default engine
  // file.
  LoadEngineFile();
  memcpy(CurrentCarCode, CarCode, 4);
  // No type was in the block, so it is chosen from the vehicle type first and the car code second.
  // Type 1 matters to StepControls, which then shifts through neutral in a different order.
  if (!(DefFlags & DefGearboxType)) {
    DefFlags |= DefGearboxType;
    if (VehicleTypes[TypeIndex].BikeGearbox)
      GearboxType = 1;
    else if (strcasecmp(CarCode, "HMD") == 0 || strcasecmp(CarCode, "CAQ") == 0)
      GearboxType = 4;
    else if (strcasecmp(CarCode, "CAW") == 0)
      GearboxType = 3;
    else
      GearboxType = 2;
  }
  GearCount = f.ReadInt();
  ReverseRatio = f.ReadFloat();
  f.ReadBytes(AnimSetName, 8);
  AnimSetName[7] = 0;
  ReadLampColour(f);
  for (LampGroup& g : LampGroups) g.LitColour.Extra |= 1;

  // An index of -1 selects the caller's setup, copied into OwnSetup so that the pointer does not
  // depend on the caller's record.
  if (setupIndex == -1) {
    if (setupRecord) OwnSetup = *setupRecord;
    Setup = &OwnSetup;
  } else {
    if (setupIndex < 0 || setupIndex >= SetupCount) {
      setupIndex = 0;
      AddErrorMessage("Using default settings");
    }
    Setup = SetupCount > 0 ? &BuiltInSetups[setupIndex].Setup : &OwnSetup;
  }
  SetupIndex = setupIndex;
  SkinLimit = skinLimit;
  Colours = ChooseEntry(&colourIndex, ColourCount, ColourSchemes, &OwnColours, colourRecord,
                        "Using default colour config");
  ColourIndex = colourIndex;

  f.ReadBytes(FamilyCode, 4);
  FamilyCode[3] = 0;
  // strcasecmp gives zero on a match, so the flag is set only when the code differs from all four.
  if (strcasecmp(FamilyCode, "JW") && strcasecmp(FamilyCode, "NE") && strcasecmp(FamilyCode, "HO") &&
      strcasecmp(FamilyCode, "BY"))
    DefFlags |= DefOwnFamily;
  Model = FindVehicleObject(FamilyCode);
  // Old blocks need repairs to their model, and these are made only if a model was found.
  const int old = version < 251 && Model;
  if (old && strcasecmp(FamilyCode, "JW") && strcasecmp(FamilyCode, "HO")) UpdateOldMirrorObjects(Model);
  SetModel(Model);
  // A clock type given in the block wins; zero means it is taken from the model's textures.
  if (old && !ClockType) ClockType = ClockTypeFromTextures(Model);

  ReadPointsAndLinks(f, version);
  const int wheels = f.ReadInt();
  if (f.PastEnd || wheels < 0 || wheels > MaxWheels) return 0;
  delete[] Wheels;
  Wheels = nullptr;
  WheelCount = wheels;
  if (wheels) {
    Wheels = new Wheel[wheels];
    // Clears the fields that ReadPosition does not fill, so a new wheel starts with no damage,
    // speed or contact.
    memset((void*)Wheels, 0, sizeof(Wheel) * (size_t)wheels);
    for (int i = 0; i < wheels; ++i) Wheels[i].ReadPosition(f);
  }
  Axles[0].Read(f);
  Axles[1].Read(f);
  ObjectType = f.ReadInt();
  // The record of an earlier read is released and cleared first, so reading the car again starts
  // from an empty one.
  EObject::Free(&ObjectRecord);
  EObject::Clear(&ObjectRecord);
  if (!EObject::Read(&ObjectRecord, f, version, 1)) return 0;
  if (!Part.Read(f, version)) return 0;
  for (AeroElement& a : Aero) {
    a.LiftBase = f.ReadFloat();
    a.DragBase = f.ReadFloat();
    a.Third = f.ReadFloat();
  }
  if (f.PastEnd) return 0;
  // Setup and placement come last, when the wheels, axles and aero values they may need are read
  // and the block is known to be complete.
  ApplySetup(0);
  PlaceAt(0.0f, 0, 1);
  return 1;
}

// The engine file that the player chose for this car in the profile, else
// the car's own default; a chosen file that does not load is forgotten. Only
// the sound part reaches the car; with no file at all the engine stays as its
// definition gave it.
void Car::LoadEngineFile() {
  // The file is loaded into a temporary engine, so a failed load does not replace the car's own.
  Engine temporary;
  temporary.Init();
  char path[96];
  PlayerCarRecord* record = PlayerProfile::GetCarRecordByName(CarCode);
  int loaded = 0;
  if (record && record->EngineName[0]) {
    // One byte longer than the stored name and zeroed, so the copy ends properly even when the
    // record is full.
    char name[sizeof record->EngineName + 1] = {};
    memcpy(name, record->EngineName, sizeof record->EngineName);
    // The name must be a plain file name, which keeps the path inside the engine folder, and a
    // path too long for the buffer is refused instead of being opened cut short.
    if (IsPlainFileName(name) && snprintf(path, sizeof path, "data\\engine\\%s.eng", name) < (int)sizeof path)
      loaded = temporary.LoadFile(path, nullptr, &CarEngine);
    if (loaded) {
      memset(CarEngine.Sound.Name, 0, sizeof CarEngine.Sound.Name);
      memcpy(CarEngine.Sound.Name, name, strnlen(name, sizeof CarEngine.Sound.Name - 1));
    } else {
      memset(record->EngineName, 0, sizeof record->EngineName);
    }
  }
  // Reached both when nothing was chosen and when the chosen file failed. The result is not
  // tested, because a missing default is allowed.
  if (!loaded) {
    snprintf(path, sizeof path, "data\\engine\\%s_default.eng", CarCode);
    temporary.LoadFile(path, nullptr, &CarEngine);
  }
  temporary.Free();
}
