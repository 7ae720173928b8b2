// The 19 built-in cars: tables, the blocks against their sources, loading,
// placing at rest, built-in setups and the figures of each class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "frame/binary_file.h"
#include "physics/car_definition_source.h"
#include "physics/car_report.h"
#include "physics/vehicle_types.h"
#include "test_support/last_message.h"
#include "test_support/physics_scene.h"
#include "test_support/vehicle_objects.h"

namespace {

// Checks the car table and its data blocks from several sides: lookups by name and code, the
// built-in blocks against their text sources, and each car loaded, set up and placed on the
// ground. Tests that need an unusual definition copy a block, overwrite single bytes or words and
// read it through ReadBlock, so the table itself stays as it was. Several expectations use fixed
// table positions such as 0 and 18, so reordering the cars would break them.
TEST(CarTables, NamesAndCodesAreCaseInsensitive) {
  EXPECT_EQ(FindCarName("pd gti"), 0);
  EXPECT_EQ(FindCarName("Orvant"), 18);
  EXPECT_EQ(FindCarCode("hmd"), 18);
  EXPECT_EQ(FindCarCode("vnt"), 2);
  EXPECT_EQ(FindCarName(""), -1);
  EXPECT_EQ(FindCarCode(""), -1);
  EXPECT_EQ(FindCarCode("XYZ"), -1);
  EXPECT_STREQ(LongCarName("orvant"), "ORVANT X9");
  // A word that is not a car name comes back as it was.
  EXPECT_STREQ(LongCarName("JWC"), "JWC");
  EXPECT_EQ(CarHasHShifter("bys3"), 0);
  EXPECT_EQ(CarHasHShifter("PD GTI"), 1);
  EXPECT_EQ(CarHasHShifter("nothing"), 0);
}

TEST(CarTables, BlocksOutsideTheTableAreNull) {
  for (int index : {-1, 19, 1000}) {
    // The outputs start with junk values, so the test shows that the call clears them rather than
    // leaving them alone.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(1);
    int length = 5;
    GetCarDataBlock(index, &data, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
  }
}

TEST(CarDefinitions, CompiledBlocksMatchTheSources) {
  CarSource sources[CAR_COUNT];
  ASSERT_TRUE(CompileCarSources(KIVORA_SOURCE_DIR "/content", sources));
  for (int i = 0; i < CAR_COUNT; ++i) {
    const unsigned char* data;
    int length;
    GetCarDataBlock(i, &data, &length);
    // The sizes must agree before memcmp reads length bytes from both sides; a mismatch ends the
    // test here.
    ASSERT_EQ((size_t)length, sources[i].Block.size()) << CarTable[i].Code << ": run the car_blocks target";
    EXPECT_EQ(memcmp(data, sources[i].Block.data(), (size_t)length), 0) << CarTable[i].Code;
  }
}

// Plausible figures per class: total mass with the driver (kg), front
// weight share and centre-of-mass height (m).
struct ClassRange {
  float MassMin, MassMax, FrontMin, FrontMax, HeightMin, HeightMax;
};
// The key is the Class of the compiled source; a car whose class has no entry fails the load test.
const std::map<std::string, ClassRange> kClasses = {
    {"fwd_hatchback", {950, 1250, 0.58f, 0.66f, 0.48f, 0.58f}},
    {"saloon_gt", {1250, 1600, 0.48f, 0.56f, 0.48f, 0.58f}},
    {"turbo_saloon_gt", {1300, 1650, 0.48f, 0.60f, 0.48f, 0.58f}},
    {"roadster", {850, 1100, 0.46f, 0.54f, 0.40f, 0.50f}},
    {"mid_rear_engined", {1100, 1500, 0.36f, 0.46f, 0.40f, 0.50f}},
    {"buggy", {600, 900, 0.34f, 0.46f, 0.60f, 0.85f}},
    {"gtr", {1000, 1350, 0.42f, 0.58f, 0.38f, 0.56f}},
    {"small_single_seater", {480, 620, 0.38f, 0.46f, 0.25f, 0.36f}},
    {"larger_formula", {620, 780, 0.38f, 0.46f, 0.25f, 0.36f}},
    {"grand_prix", {580, 700, 0.42f, 0.48f, 0.25f, 0.34f}},
};

TEST(CarDefinitions, EveryCarLoadsWithPlausibleFigures) {
  CarSource sources[CAR_COUNT];
  ASSERT_TRUE(CompileCarSources(KIVORA_SOURCE_DIR "/content", sources));
  for (int i = 0; i < CAR_COUNT; ++i) {
    SCOPED_TRACE(CarTable[i].Code);
    auto car = LoadCar(i);
    ASSERT_NE(car, nullptr);
    EXPECT_STREQ(car->CarCode, CarTable[i].Code);
    EXPECT_STREQ(car->FamilyCode, CarTable[i].Family);
    EXPECT_STREQ(car->ColourSchemes[0].Name, "DEFAULT");
    EXPECT_EQ(car->GearboxType == 2, CarTable[i].HShifter == 1);
    EXPECT_EQ(car->WheelCount, 4);
    const auto range = kClasses.find(sources[i].Class);
    ASSERT_NE(range, kClasses.end()) << sources[i].Class;
    const ClassRange& r = range->second;
    EXPECT_GE(car->BodyMass, r.MassMin);
    EXPECT_LE(car->BodyMass, r.MassMax);
    EXPECT_GE(FrontWeightShare(*car), r.FrontMin);
    EXPECT_LE(FrontWeightShare(*car), r.FrontMax);
    EXPECT_GE(car->CarCentreOfMass.z, r.HeightMin);
    EXPECT_LE(car->CarCentreOfMass.z, r.HeightMax);
    for (int l = 0; l < car->CarLinkCount; ++l) {
      EXPECT_GE(car->CarLinks[l].MassPerMetre, 0.5f);
      EXPECT_LE(car->CarLinks[l].MassPerMetre, 40.0f);
    }
    EXPECT_TRUE(std::isfinite(car->TopSpeedEstimate));
    EXPECT_GT(car->CarEngine.MaxPower, 0.0f);
  }
}

// With the vehicle objects loaded, as in the program: their wings and
// undertray count in the loaded weight that bounds the brakes and springs.
TEST(CarDefinitions, BuiltInSetupsSurviveClampingAndApplying) {
  LoadGameVehicleObjects();
  for (int i = 0; i < CAR_COUNT; ++i) {
    Car definition;
    ASSERT_TRUE(definition.LoadDefinition(CarTable[i].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
    ASSERT_GE(definition.SetupCount, 1);
    for (int s = 0; s < definition.SetupCount; ++s) {
      SCOPED_TRACE(std::string(CarTable[i].Code) + " setup " + definition.BuiltInSetups[s].Name);
      // Clamp has to leave a built-in setup unchanged: one outside the limits would run with other
      // values than it lists.
      CarSetup clamped = definition.BuiltInSetups[s].Setup;
      CarSetup::Clamp(&clamped);
      EXPECT_TRUE(CarSetup::Equals(&clamped, &definition.BuiltInSetups[s].Setup));
      auto car = LoadCar(i, s);
      ASSERT_NE(car, nullptr);
      const unsigned char* a = reinterpret_cast<const unsigned char*>(car->Setup);
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&definition.BuiltInSetups[s].Setup);
      // Comparing byte by byte names the offset of each difference and catches any field altered
      // while loading.
      for (int k = 0; k < (int)sizeof(CarSetup); ++k) EXPECT_EQ(a[k], b[k]) << "byte " << k;
      car->ApplySetup(0);
      car->ApplySetup(1);
      EXPECT_TRUE(CarSetup::Equals(car->Setup, &definition.BuiltInSetups[s].Setup));
    }
  }
}

// A full tank must not change the body's contact constants between a full
// and a quick apply; the last step keeps the rear-to-front tyre ratio.
TEST(CarDefinitions, QuickAndFullApplyGiveTheSameBodyConstants) {
  for (int i : {0, 7, 18}) {
    SCOPED_TRACE(CarTable[i].Code);
    auto car = LoadCar(i);
    ASSERT_NE(car, nullptr);
    car->SetFuelPercent(100);
    car->ComputeMassProperties();
    // The fuel must make Mass differ from BodyMass, or the test could not tell which one the
    // constants use. They use BodyMass: 1200 kg would give a stiffness of 360000 and a damping of
    // 18000.
    ASSERT_GT(car->Mass, car->BodyMass);
    car->ApplySetup(0);
    const float stiffness = car->Stiffness, damping = car->Damping;
    EXPECT_FLOAT_EQ(stiffness, 300.0f * car->BodyMass);
    EXPECT_FLOAT_EQ(damping, 15.0f * car->BodyMass);
    car->ComputeMassProperties();
    // Values other than 0 show that the apply clears the words.
    car->LiveWords[0] = car->LiveWords[1] = 7;
    car->ApplySetup(1);
    EXPECT_EQ(car->Stiffness, stiffness);
    EXPECT_EQ(car->Damping, damping);
    EXPECT_EQ(car->LiveWords[0], 0);
    EXPECT_EQ(car->LiveWords[1], 0);
    // Axle 0 is the rear and axle 1 the front.
    EXPECT_FLOAT_EQ(car->TyreRadiusRatio, car->Axles[0].Radius / car->Axles[1].Radius);
  }
}

TEST(CarDefinitions, EveryCarIsPlacedAtRestAtItsRideHeight) {
  PhysicsScene scene;
  for (int i = 0; i < CAR_COUNT; ++i) {
    SCOPED_TRACE(CarTable[i].Code);
    auto car = LoadCar(i);
    ASSERT_NE(car, nullptr);
    car->Position = FixedVec{FloatToFixed(10.0f * i), FloatToFixed(-20.0f), FloatToFixed(3.0f)};
    car->Velocity = Vec3{5.0f, 0.0f, 0.0f};
    car->PlaceAt(0.5f, 0, 1);
    EXPECT_EQ(car->Velocity.x, 0.0f);
    EXPECT_EQ(car->AngularMomentum.z, 0.0f);
    EXPECT_EQ(car->Wake, 1);
    EXPECT_EQ(car->Gear, 1);
    EXPECT_NEAR(car->Orientation.m[0], std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(car->Orientation.m[8], 1.0f, 1e-6f);
    const float z = car->Position.z * FixedToFloat;
    for (int w = 0; w < car->WheelCount; ++w) {
      const Wheel& wheel = car->Wheels[w];
      const Axle& axle = car->Axles[wheel.AxleIndex];
      EXPECT_EQ(wheel.BaseHeight, car->Setup->Axles[wheel.AxleIndex].RideHeight);
      // The lowest tyre hangs 5 cm above the ground; no tyre is below it.
      EXPECT_GE(z + wheel.BaseHeight - axle.Radius, 0.05f - 1e-4f);
      // The weight on the wheel compresses the spring by less than its travel.
      const float share = wheel.AxleIndex ? FrontWeightShare(*car) : 1.0f - FrontWeightShare(*car);
      // One wheel carries half of its axle's share: for 1200 kg and a share of 0.6 that is 3532 N,
      // and a spring of 30000 N/m gives way by 0.118 m.
      const float sag = car->BodyMass * share * 0.5f * 9.81f / wheel.SpringRate;
      EXPECT_GT(sag, 0.0f);
      EXPECT_LT(sag, wheel.MaxTravel);
    }
  }
}

TEST(CarDefinitions, SetupIndexAtTheCountFallsBackToTheFirst) {
  Car probe;
  ASSERT_TRUE(probe.LoadDefinition("PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
  auto car = std::make_unique<Car>();
  // The count is one past the last setup, the nearest index that does not exist. Colour 5 falls
  // back as well, and its message is the last one shown, so it comes after the one about the
  // setup; the second load, with colour 0, leaves the setup message visible.
  ASSERT_TRUE(car->LoadDefinition("PD GTI", 0, 0, probe.SetupCount, nullptr, 5, nullptr, 0, "", 0, "", 0));
  EXPECT_EQ(car->SetupIndex, 0);
  EXPECT_EQ(car->Setup, &car->BuiltInSetups[0].Setup);
  EXPECT_EQ(car->ColourIndex, 0);
  EXPECT_STREQ(LastMessageText(), "Using default colour config");
  auto other = std::make_unique<Car>();
  ASSERT_TRUE(other->LoadDefinition("PD GTI", 0, 0, probe.SetupCount, nullptr, 0, nullptr, 0, "", 0, "", 0));
  EXPECT_STREQ(LastMessageText(), "Using default settings");
}

// A block of the table with some bytes changed.
std::vector<unsigned char> BlockOf(int index) {
  const unsigned char* data;
  int length;
  GetCarDataBlock(index, &data, &length);
  // A copy, so that edits do not reach the built-in table.
  return std::vector<unsigned char>(data, data + length);
}
// Feeds the bytes to ReadDefinition through an in-memory file, with the version that OpenMemory
// reports, and returns its result.
int ReadBlock(Car& car, const std::vector<unsigned char>& block, int index) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(block.data(), (int)block.size(), &reserved, &version);
  return car.ReadDefinition(f, version, CarTable[index].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "", 0);
}
void PutInt(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}
uint32_t GetInt(const std::vector<unsigned char>& b, size_t at) {
  // The top byte is cast before its shift, as 128 or more would run into the sign bit of an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

TEST(CarDefinitions, OldDefinitionsGetTheGearboxTypeOfTheirCode) {
  const int caw = FindCarCode("CAW");
  for (int index : {caw, FindCarCode("HMD"), FindCarCode("PDA")}) {
    std::vector<unsigned char> block = BlockOf(index);
    // Without flag 24 the gearbox word is a count of ignored triples: 0.
    PutInt(block, 8, GetInt(block, 8) & ~DefGearboxType);
    PutInt(block, 16, 0);
    Car car;
    ASSERT_TRUE(ReadBlock(car, block, index));
    // The reader sets the missing flag itself and takes the type from the code: 3 for CAW, 4 for
    // HMD, 2 for PDA.
    EXPECT_TRUE(car.DefFlags & DefGearboxType);
    EXPECT_EQ(car.GearboxType, index == caw ? 3 : index == 18 ? 4 : 2);
  }
}

TEST(CarDefinitions, VehicleTypeOutsideTheTableIsRefused) {
  for (int type : {-1, 12, 1000}) {
    std::vector<unsigned char> block = BlockOf(0);
    // The word at byte 12 holds the type; each of these values has to be refused, since none is an
    // index of the table.
    PutInt(block, 12, (uint32_t)type);
    Car car;
    EXPECT_FALSE(ReadBlock(car, block, 0)) << type;
  }
}

TEST(CarDefinitions, TheVehicleTypeForcesDriveAndGearCount) {
  // A Formula car with four-wheel drive is driven on the rear axle only; a
  // touring car keeps it.
  std::vector<unsigned char> block = BlockOf(FindCarCode("CAW"));
  // Byte 20 holds the drive layout, where 3 is four-wheel drive and 1 the rear axle alone.
  block[20] = 3;
  Car formula;
  ASSERT_TRUE(ReadBlock(formula, block, FindCarCode("CAW")));
  EXPECT_EQ(formula.DriveLayout, 1);
  auto touring = LoadCar(FindCarCode("TQE"));
  EXPECT_EQ(touring->DriveLayout, 3);
  EXPECT_NEAR(touring->AxleTorqueFactor[1], 0.9f, 1e-6f);
  // A saloon asking for eight positions gets seven.
  auto saloon = LoadCar(0);
  saloon->GearCount = 8;
  // The limit is enforced by an apply, not only while loading: GearCount is set here on a loaded
  // car and still comes back as 7.
  saloon->ApplySetup(1);
  EXPECT_EQ(saloon->GearCount, 7);
  EXPECT_EQ(VehicleTypes[10].MaxGears, 9);
  EXPECT_EQ(VehicleTypes[6].FrontBrakes, 0);
}

TEST(CarLinks, MassPerMetreIsClamped) {
  EXPECT_EQ(CarLink::ClampMass(0.2f), 0.5f);
  EXPECT_EQ(CarLink::ClampMass(50.0f), 40.0f);
  EXPECT_EQ(CarLink::ClampMass(12.0f), 12.0f);
  // NaN fails ordinary comparisons, so it needs to end at a limit rather than pass through into
  // the masses.
  EXPECT_EQ(CarLink::ClampMass(NAN), 0.5f);
  struct Case {
    float Value;
    uint32_t Flags;
    float Mass, Strength;
  } cases[] = {{0.2f, 0, 0.5f, 0.0f}, {50.0f, 0, 40.0f, 0.0f}, {50.0f, 2, 0.0f, 50.0f}};
  for (const Case& c : cases) {
    // Eight header bytes come first, then the record of 12: A at 8, B at 10, the value at 12 and
    // the flags at 16. Flag 2 makes the value a strength, taken as it is and with no mass, so 50
    // is not cut to 40.
    unsigned char bytes[8 + 12] = {};
    bytes[8] = 1, bytes[10] = 2;
    memcpy(bytes + 12, &c.Value, 4);
    memcpy(bytes + 16, &c.Flags, 4);
    BinaryFile f;
    int reserved, version;
    f.OpenMemory(bytes, sizeof bytes, &reserved, &version);
    CarLink link;
    CarLink::Read(&link, f);
    EXPECT_EQ(link.A, 1);
    EXPECT_EQ(link.B, 2);
    EXPECT_EQ(link.MassPerMetre, c.Mass);
    EXPECT_EQ(link.Strength, c.Strength);
  }
}

// The animation set names a file, so it must fit the 8-byte field whole.
TEST(CarDefinitions, AnAnimationSetNameTooLongForItsFieldIsRefused) {
  std::ifstream in(KIVORA_SOURCE_DIR "/content/cars/PDA.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const size_t at = source.find("\nanim road");
  ASSERT_NE(at, std::string::npos);
  CarSource out;
  std::string error;
  for (const char* name : {"formula", "formulas", ""}) {
    std::string changed = source;
    // The pattern is 10 characters with its newline, so the whole old name is replaced.
    changed.replace(at, 10, std::string("\nanim ") + name);
    // Seven letters and the closing zero fill the 8 bytes; eight leave no room for the zero, and
    // an empty name is refused too.
    EXPECT_EQ(CompileCarSource(changed, &out, &error), std::string(name).size() == 7) << name << ": " << error;
  }
}

}  // namespace
