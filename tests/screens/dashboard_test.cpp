// The instruments' figures: the gear glyph, the digital speedometer's limit,
// the rev counter's numbering, the light flags from the car's state, the fuel
// text, the dashboard output record, the temperature colours and the wheel
// panels' figures, and the pit and live panels' keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/car_settings_packets.h"
#include "race/race.h"
#include "screens/car_panels.h"
#include "screens/dashboard.h"
#include "screens/player_profile.h"
#include "screens/wheel_views.h"

namespace {

// Checks the instruments by the figures and texts they produce instead of by pixels. The fixture
// loads a car, prepares the dashboard and sets DashboardTextHook to Record, which gathers texts in
// Texts; tests clear that list before drawing and read it in drawing order. The panel fixture adds
// a race of one slot, through which key presses and incoming packets reach the same car. Display
// options, online mode, panel item and strategy values are globals, so the fixtures put them back
// after each test.
std::vector<std::string> Texts;
void Record(const char* text, float, float, uint32_t) { Texts.push_back(text); }

// The bytes are copied because an offset in the record need not be aligned for a float, and
// reading them through a cast pointer would break the aliasing rules.
float FloatAt(const DialixPack& p, int offset) {
  float f;
  memcpy(&f, p.Bytes + offset, 4);
  return f;
}
// The low byte comes first: bytes 00 and 40 give 0x4000.
unsigned U16At(const DialixPack& p, int offset) { return p.Bytes[offset] | p.Bytes[offset + 1] << 8; }

class Dashboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(car_.LoadDefinition("PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
    memcpy(car_.CarCode, "PDA", 4);
    car_.FuelCapacity = 50.0f;
    SetupDashboard();
    Texts.clear();
    DashboardTextHook = Record;
    speed_ = PlayerProfile::Current.Options[OPT_SPEED_DISPLAY];
    pressure_ = PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY];
  }
  void TearDown() override {
    DashboardTextHook = nullptr;
    PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = speed_;
    PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] = pressure_;
    OnlineMode = ONLINE_NONE;
    InfoDisplay = 0;
    PanelItem = 0;
  }
  Car car_;
  int speed_ = 0, pressure_ = 0;
};

TEST_F(Dashboard, GearGlyphsOfEveryGear) {
  // From gear 2 up the glyph is the digit one below the gear number, raised by 96: gear 5 gives
  // '4', 52 + 96 = 148. In gear 1 a different target gives 141, while gear 3 on its way to 4 still
  // shows '2'.
  const struct {
    int Gear, Target, Code;
  } cases[] = {{0, 0, ',' + 96}, {1, 1, '+' + 96}, {1, 3, 141}, {1, 0, 141}, {2, 2, '1' + 96},
               {5, 5, '4' + 96}, {8, 8, '7' + 96}, {3, 4, '2' + 96}};
  for (const auto& c : cases) {
    car_.Gear = c.Gear;
    car_.TargetGear = c.Target;
    EXPECT_EQ(GearGlyphCode(&car_), c.Code) << c.Gear << " to " << c.Target;
  }
}

TEST_F(Dashboard, DigitalSpeedometerShowsAtMost999) {
  PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = 1;
  // Digits are the characters 0xA0 to 0xA9, so 120 is A1 A2 A0. The fraction is cut, 7.5 showing
  // as 7, so the 120 case has 0.01 m/s added to keep float rounding from turning it into 119.
  // Negative speeds show 0.
  const struct {
    float Ms;
    const char* Digits;
  } cases[] = {{1000.0f / 3.6f, "\xA9\xA9\xA9"}, {120.0f / 3.6f + 0.01f, "\xA1\xA2\xA0"}, {0.0f, "\xA0"},
               {-3.0f, "\xA0"}, {7.5f / 3.6f, "\xA7"}};
  for (const auto& c : cases) {
    Texts.clear();
    Speedometer.Style = 1;
    Speedometer.Value = c.Ms;
    DrawDial(Speedometer, 1.0f, 1.0f, 0);
    ASSERT_GE(Texts.size(), 2u);
    EXPECT_EQ(Texts[0], c.Digits) << c.Ms;
    EXPECT_EQ(Texts[1], "km/h");
  }
  PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = 0;
  Texts.clear();
  // The dial still holds the last case's value, so only the unit, the last text drawn, is checked.
  DrawDial(Speedometer, 1.0f, 1.0f, 0);
  EXPECT_EQ(Texts.back(), "mph");
}

TEST_F(Dashboard, RevCountersNumberByThousandsUpTo2000RadPerSecond) {
  // The maximum is the limit in thousands of rpm rounded up, and the red line the same figure
  // rounded down: 700 rad/s is about 6,688 rpm, giving 7 and 6. 2000 and 2001 both reach 20, but
  // just past 2000 the step becomes 2.
  const struct {
    float Limit;
    int Maximum, Step, RedLine;
  } cases[] = {{700.0f, 7, 1, 6}, {2000.0f, 20, 1, 19}, {2001.0f, 20, 2, 19}, {1937.0f, 19, 1, 18}};
  for (const auto& c : cases) {
    car_.CarEngine.RevLimit = c.Limit;
    int range[3];
    car_.CarEngine.GetRevGaugeRange(range);
    EXPECT_EQ(range[0], c.Maximum) << c.Limit;
    EXPECT_EQ(range[1], c.Step) << c.Limit;
    EXPECT_EQ(range[2], c.RedLine) << c.Limit;
    // The labels run by the step in thousands of rpm.
    Texts.clear();
    RevCounter.Maximum = range[0], RevCounter.Step = range[1], RevCounter.RedLine = range[2], RevCounter.Style = 3;
    // With no name to draw, the index used below counts labels, and the second label equals the
    // step.
    RevCounter.Name = nullptr;
    DrawDial(RevCounter, 1.0f, 1.0f, 0);
    ASSERT_GE(Texts.size(), 2u);
    EXPECT_EQ(Texts[1], std::to_string(c.Step));
  }
}

TEST_F(Dashboard, ADialWithoutTicksDrawsOnlyItsName) {
  // The first pass has a step of 0, the second a maximum of 0. Labels that advanced by 0 would
  // never reach the maximum, so such a dial has to be caught before they are drawn.
  for (int broken : {0, 1}) {
    Texts.clear();
    TurboGauge.Maximum = broken ? 0 : 15;
    TurboGauge.Step = broken ? 1 : 0;
    TurboGauge.Name = "TURBO";
    TurboGauge.Value = 5;
    DrawDial(TurboGauge, 1.0f, 1.0f, 0);
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0], "TURBO");
  }
}

TEST_F(Dashboard, EveryLightFromItsCarState) {
  const struct {
    void (*Set)(Car&);
    int Flag;
  } cases[] = {
      {[](Car& c) { c.FlashOn = 1; }, LightFlash},
      {[](Car& c) { c.Handbrake = 0.2f; }, LightHandbrake},
      {[](Car& c) { c.PitLimiter = 1; }, LightPitLimiter},
      {[](Car& c) { c.TcActive = 1; }, LightTraction},
      {[](Car& c) { c.LampGroups[3].LampState = 1; }, LightLeftIndicator},
      {[](Car& c) { c.LampGroups[4].LampState = 1; }, LightRightIndicator},
      {[](Car& c) { c.CarEngine.Speed = c.CarEngine.RevLimit + 1.0f; }, LightRevLimit},
  };
  car_.HasTractionControl = 0;
  car_.CarEngine.Speed = 0;
  EXPECT_EQ(GetDashboardLights(&car_, &car_), 0);
  for (const auto& c : cases) {
    // Each case gets a fresh car, or the flags of the earlier cases would add up.
    Car car;
    ASSERT_TRUE(car.LoadDefinition("PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
    car.HasTractionControl = 0;
    car.CarEngine.Speed = 0;
    c.Set(car);
    // Equality, not a bit test, shows that the change lights this lamp and no other.
    EXPECT_EQ(GetDashboardLights(&car, &car), c.Flag);
  }
  // The shift light only for the local car when the gearbox would shift up.
  car_.Gear = car_.TargetGear = 3;
  car_.CarEngine.Speed = car_.CarEngine.RevLimit * 0.999f;
  car_.CarEngine.Throttle = 1.0f;
  Config::ShiftIndicator = 1;
  // Whether the gearbox shifts up here depends on the loaded car, so the shift light is checked
  // only when it would.
  if (car_.ChooseAutoShift() == 2) {
    EXPECT_TRUE(GetDashboardLights(&car_, &car_) & LightShift);
    EXPECT_FALSE(GetDashboardLights(&car_, nullptr) & LightShift);
    Config::ShiftIndicator = 0;
    EXPECT_FALSE(GetDashboardLights(&car_, &car_) & LightShift);
  }
  Config::ShiftIndicator = 1;
}

TEST_F(Dashboard, FuelTextWithAndWithoutLaps) {
  // The laps left are the fuel divided by the mean use per lap: 6.0 over 2 laps is 3.0, and 42.25
  // / 3.0 gives 14.1. They are left out when there is no use or no lap to divide by, and when the
  // text would grow too long, as with 900 / 0.01 = 90,000 laps.
  const struct {
    float Fuel, LapSum;
    int Laps;
    const char* Text;
  } cases[] = {{42.25f, 0.0f, 0, "Fuel 42.2    "},  {42.25f, 6.0f, 2, "Fuel 42.2  14.1L"},
               {5.0f, 0.0f, 3, "Fuel 5.0    "},     {900.0f, 0.01f, 1, "Fuel 900.0    "},
               {3.0f, 30.0f, 10, "Fuel 3.0    1.0L"}};
  for (const auto& c : cases) {
    car_.Fuel = c.Fuel;
    car_.FuelLapSum = c.LapSum;
    car_.FuelLaps = c.Laps;
    char text[20];
    FormatFuelText(&car_, text, sizeof text);
    EXPECT_STREQ(text, c.Text) << c.Fuel;
    // Sixteen is also the width of a text field in the output record, such as the one at offset 60
    // that begins with "Fuel".
    EXPECT_LE(strlen(text), 16u);
  }
}

TEST_F(Dashboard, OutputRecordForTheOwnCarAndAnotherOnline) {
  car_.Gear = 4;
  car_.SpeedoSpeed = 33.0f;
  car_.CarEngine.Speed = 400.0f;
  car_.Fuel = car_.FuelCapacity * 0.5f;
  car_.Brake = 0.25f;
  car_.CarEngine.Throttle = 0.75f;
  car_.CarEngine.ClutchEngage = 1.0f;
  car_.Handbrake = 1.0f;
  PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = 1;
  PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] = 0;
  DialixPack own;
  FillDialixPacket(&own, &car_, &car_);
  // The string is read up to a zero, so this also checks that byte 7 ends the three-letter code.
  EXPECT_EQ(std::string((const char*)own.Bytes + 4), std::string(car_.CarCode, 3));
  // The top two bits follow the display options: 0x4000 for speed option 1 with pressure option 0,
  // and 0x8000 for the opposite pair further down.
  EXPECT_EQ(U16At(own, 8) & 0xC000u, 0x4000u);
  EXPECT_TRUE(U16At(own, 8) & LightHandbrake);
  EXPECT_EQ(own.Bytes[10], 4);
  EXPECT_EQ(own.Bytes[11], 0);
  EXPECT_FLOAT_EQ(FloatAt(own, 12), 33.0f);
  // Engine speed is kept in radians per second and written in rpm: 400 becomes about 3,821.7.
  EXPECT_NEAR(FloatAt(own, 16), 400.0f * 9.55414f, 0.01f);
  EXPECT_FLOAT_EQ(FloatAt(own, 28), 0.5f);
  EXPECT_FLOAT_EQ(FloatAt(own, 48), 0.75f);
  EXPECT_FLOAT_EQ(FloatAt(own, 52), 0.25f);
  // The clutch is written the other way round: fully engaged, 1, goes out as 0.
  EXPECT_FLOAT_EQ(FloatAt(own, 56), 0.0f);
  EXPECT_EQ(std::string((const char*)own.Bytes + 60, 4), "Fuel");
  EXPECT_EQ(std::string((const char*)own.Bytes + 76, 5), "Brake");
  InfoDisplay = 4;
  FillDialixPacket(&own, &car_, &car_);
  // This text fills all sixteen bytes and leaves no room for a closing zero, so the string must be
  // built with a length.
  EXPECT_EQ(std::string((const char*)own.Bytes + 76, 16), "Pit Instructions");

  PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = 0;
  PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] = 1;
  OnlineMode = ONLINE_GUEST;
  Car other;
  ASSERT_TRUE(other.LoadDefinition("PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
  other.FuelCapacity = 50.0f;
  // A full tank makes a leak visible: the fuel share at offset 28 would be 1, where an empty tank
  // would give the expected 0 anyway.
  other.Fuel = other.FuelCapacity;
  DialixPack theirs;
  FillDialixPacket(&theirs, &other, &car_);
  EXPECT_EQ(U16At(theirs, 8) & 0xC000u, 0x8000u);
  for (int offset : {20, 24, 28, 32, 60, 76}) {
    const int width = offset >= 60 ? 16 : offset == 32 ? 16 : 4;
    for (int i = 0; i < width; ++i) EXPECT_EQ(theirs.Bytes[offset + i], 0) << offset + i;
  }
  // Its gauge shows no fuel needle.
  DrawSmallGauges(&other, ShowsOwnFigures(&other, &car_));
  EXPECT_EQ(FuelGauge.NeedleShown, 0);
}

TEST(TyreColours, TemperatureScaleAndItsEdges) {
  const float t0 = 373.15f;
  const struct {
    float D;
    uint32_t Colour;
  } cases[] = {{0.0f, 0xFF00FF00u},   {25.0f, 0xFFFF0000u},  {100.0f, 0xFFFF0000u}, {-50.0f, 0xFF000000u},
               {-80.0f, 0xFF000000u}, {-25.0f, 0xFF0000FFu}, {12.5f, 0xFF808000u},  {-37.5f, 0xFF000080u}};
  // Green at the reference, red from 25 degrees above, blue at 25 below and black from 50 below,
  // with blends between: 12.5 above is half red and half green, 128 each.
  for (const auto& c : cases) EXPECT_EQ(TemperatureColour(t0 + c.D, t0), c.Colour) << c.D;
  // NaN fails every comparison and has no defined conversion to an integer, so it needs a result
  // of its own, black.
  EXPECT_EQ(TemperatureColour(NAN, t0), 0xFF000000u);
}

TEST(TyreColours, ShownFiguresAndStates) {
  // Kelvin goes in and whole degrees Celsius come out, held to -99..999: 2000 K is about 1,727
  // degrees and shows as 999.
  EXPECT_EQ(ShownTemperature(2000.0f), 999);
  EXPECT_EQ(ShownTemperature(0.0f), -99);
  EXPECT_EQ(ShownTemperature(273.15f + 85.4f), 85);
  EXPECT_EQ(ShownTemperature(NAN), -99);
  // The slice half a turn from the contact patch, for any rotation sign.
  const struct {
    float Turns;
    int Slice;
  } slices[] = {{0.0f, 8}, {0.5f, 0}, {-0.5f, 0}, {-1.0f / 16, 7}, {-3.0f, 8}, {1.0f / 16, 9}};
  // There are sixteen slices, counted from 8 at no rotation: half a turn gives 8 + 8 = 16, which
  // wraps to 0. Minus three turns gives 8 - 48 = -40, which must wrap to 8 and not stay a negative
  // index.
  for (const auto& s : slices) EXPECT_EQ(ShownTreadSlice(s.Turns * 6.2831853f), s.Slice) << s.Turns;
  uint8_t state = 2;
  // The call changes the state it reads: 2 gives yellow once and drops to 1, which gives grey,
  // while 3 gives red on both calls.
  EXPECT_EQ(BarStateColour(&state), 0xFFFFFF00u);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(BarStateColour(&state), 0xFF808080u);
  state = 3;
  EXPECT_EQ(BarStateColour(&state), 0xFFFF0000u);
  EXPECT_EQ(BarStateColour(&state), 0xFFFF0000u);
  EXPECT_STREQ(SuspensionKindName(3), "MacPherson Strut");
  EXPECT_STREQ(SuspensionKindName(5), "Trailing Arm");
}

// The pit and live panels on a race of one slot holding the car.
class Panels : public Dashboard {
 protected:
  // An override replaces the base method, so the base SetUp is called by name, and first, because
  // the race needs the loaded car.
  void SetUp() override {
    Dashboard::SetUp();
    race_ = new Race();
    race_->SlotCount = 1;
    race_->Slots[0].Car = &car_;
    // The car works on its own copy, so changes made by a test leave the built-in setup as it was.
    if (car_.SetupCount) car_.OwnSetup = car_.BuiltInSetups[0].Setup;
    car_.Setup = &car_.OwnSetup;
    race_->Slots[0].Choice.Setup = car_.OwnSetup;
    saved_ = CurrentRace;
    CurrentRace = race_;
    strategy_ = Config::StrategyValues;
  }
  void TearDown() override {
    // The car is a member of the fixture, not allocated for the race, so its pointer is taken out
    // before the race is deleted. CurrentRace is also put back before that, so that it never
    // points to freed memory.
    race_->Slots[0].Car = nullptr;
    CurrentRace = saved_;
    delete race_;
    Config::StrategyValues = strategy_;
    Dashboard::TearDown();
  }
  Race* race_ = nullptr;
  Race* saved_ = nullptr;
  StrategyRecord strategy_{};
};

TEST_F(Panels, OfflineTheArrowsChangeNothing) {
  OnlineMode = ONLINE_NONE;
  // 50 lies well inside the range, so a step either way would show; a value at one end could hide
  // it.
  Config::StrategyValues.FuelPit = 50;
  const uint8_t balance = car_.LiveBrakeBalance;
  for (int key : {256, 257, 258, 259, 13}) {
    EXPECT_EQ(PitInstructionsKey(&car_, key), 0);
    EXPECT_EQ(LiveSettingsKey(&car_, key), 0);
  }
  EXPECT_EQ(Config::StrategyValues.FuelPit, 50);
  EXPECT_EQ(car_.LiveBrakeBalance, balance);
  EXPECT_EQ(PanelItem, 0);
  EXPECT_EQ(car_.ReportCountdown[0], 0);
  EXPECT_EQ(car_.ReportCountdown[1], 0);
}

TEST_F(Panels, OnlineStepsLimitsAndTheCountdownPackets) {
  OnlineMode = ONLINE_GUEST;
  Config::StrategyValues = StrategyRecord{40, 5, 10, 0};
  PanelItem = 0;
  // The key counts as taken even when the value is already at its lower limit.
  EXPECT_EQ(PitInstructionsKey(&car_, 259), 1);  // 5 stays at 5
  EXPECT_EQ(Config::StrategyValues.FuelPit, 5);
  for (int i = 0; i < 25; ++i) PitInstructionsKey(&car_, 258);
  EXPECT_EQ(Config::StrategyValues.FuelPit, 100);
  EXPECT_EQ(car_.ReportCountdown[1], 100);
  // The strategy's four bytes are packed into one value, lowest first: 40, the new fuel figure
  // 100, then 10 and 0.
  EXPECT_EQ((uint32_t)car_.SessionReportValue, 40u | 100u << 8 | 10u << 16);
  PanelItem = 1;
  PitInstructionsKey(&car_, 259);
  PitInstructionsKey(&car_, 259);
  EXPECT_EQ(Config::StrategyValues.TyreLimit, 0);
  // Up from item 0 reaches the last available item.
  PanelItem = 0;
  PitInstructionsKey(&car_, 256);
  // The last item depends on the car, so it is found by walking down from 14; the walk ends only
  // if some item is available.
  int last = 14;
  while (!IsPitItemAvailable(&car_, last)) --last;
  EXPECT_EQ(PanelItem, last);
  // A symmetric pit setup skips the right-side items.
  CarSetup& pit = race_->Slots[0].Choice.Setup;
  pit.Flags |= CarSetup::SymmetricBit;
  for (int item : {6, 7, 12, 13}) EXPECT_FALSE(IsPitItemAvailable(&car_, item)) << item;
  // Clearing the bit brings the same four items back, which shows that the bit hid them and not
  // the car.
  pit.Flags &= ~CarSetup::SymmetricBit;
  for (int item : {6, 7, 12, 13}) EXPECT_TRUE(IsPitItemAvailable(&car_, item)) << item;
  // The live settings: the brake balance within 5..95, then packet 69's values.
  PanelItem = 0;
  // From 94 the first press reaches 95 and the second has to be held there.
  car_.LiveBrakeBalance = 94;
  LiveSettingsKey(&car_, 258);
  LiveSettingsKey(&car_, 258);
  EXPECT_EQ(car_.LiveBrakeBalance, 95);
  EXPECT_EQ(car_.ReportCountdown[0], 100);
  EXPECT_EQ(car_.ReportValues[0], 95);
  if (IsLiveItemAvailable(&car_, 1)) {
    PanelItem = 1;
    // 500 is less than one step, so the key down must stop at 0 and not at -500; one step up then
    // gives exactly 1000.
    car_.LiveAntiRoll[1] = 500.0f;
    LiveSettingsKey(&car_, 259);
    EXPECT_EQ(car_.LiveAntiRoll[1], 0.0f);
    LiveSettingsKey(&car_, 258);
    float front;
    // The report keeps the float's bits, so they are copied back out and not converted as a
    // number.
    memcpy(&front, &car_.ReportValues[2], 4);
    EXPECT_EQ(front, 1000.0f);
  }
  char text[32];
  PanelItem = 0;
  FormatLiveSettingText(&car_, text);
  EXPECT_STREQ(text, "Brake Bal F 95%");
  ClosePitInstructions();
  EXPECT_EQ(PanelItem, 0);
}

TEST_F(Panels, ThePacketsOfTheCountdownsAreHeldToTheirRanges) {
  // Byte 1 of a packet carries the player id, and 7 ties this slot to the packets below.
  race_->Slots[0].Info.PlayerId = 7;
  const struct {
    // The first two bytes are held to 5..100, the third to at most 90 and the fourth to at most
    // 100.
    uint8_t In[4], Out[4];
  } strategies[] = {{{50, 60, 30, 0}, {50, 60, 30, 0}},
                    {{0, 0, 0, 0}, {5, 5, 0, 0}},
                    {{255, 101, 95, 200}, {100, 100, 90, 100}}};
  for (const auto& c : strategies) {
    const uint8_t packet[8] = {56, 7, 0, 0, c.In[0], c.In[1], c.In[2], c.In[3]};
    HandleStrategyPacket(packet, 8, 1);
    EXPECT_EQ(memcmp(race_->Slots[0].Info.Strategy, c.Out, 4), 0) << (int)c.In[0];
  }
  float stiffMin, stiffMax, dampMin, dampMax, antiRollMax;
  // The upper anti-roll limit belongs to the car, so it is asked for here and not written as a
  // number.
  car_.GetSuspensionRanges(&stiffMin, &stiffMax, &dampMin, &dampMax, &antiRollMax);
  auto live = [&](uint8_t balance, float rear, float front) {
    uint8_t packet[16] = {69, 7};
    packet[4] = balance;
    memcpy(packet + 8, &rear, 4);
    memcpy(packet + 12, &front, 4);
    HandleLiveSettingsPacket(packet, 16, 1);
  };
  live(60, 12000.0f, 8000.0f);
  EXPECT_EQ(car_.LiveBrakeBalance, 60);
  EXPECT_EQ(car_.LiveAntiRoll[0], 12000.0f);
  EXPECT_EQ(car_.LiveAntiRoll[1], 8000.0f);
  // Each value lies outside its range: 2 rises to 5, -5 to 0, and 1e12 falls to the car's limit.
  live(2, -5.0f, 1e12f);
  EXPECT_EQ(car_.LiveBrakeBalance, 5);
  EXPECT_EQ(car_.LiveAntiRoll[0], 0.0f);
  EXPECT_EQ(car_.LiveAntiRoll[1], antiRollMax);
  live(99, NAN, 1000.0f);  // refused whole
  // Clamping the balance alone would have given 95; the 5 shows that one bad float keeps the other
  // values out too.
  EXPECT_EQ(car_.LiveBrakeBalance, 5);
  EXPECT_EQ(car_.LiveAntiRoll[1], antiRollMax);
  // Another player's id changes nothing.
  const uint8_t other[8] = {56, 9, 0, 0, 70, 70, 70, 70};
  HandleStrategyPacket(other, 8, 1);
  // 100 is left from the last table case; 70 would mean that the packet had reached the wrong
  // slot.
  EXPECT_EQ(race_->Slots[0].Info.Strategy[0], 100);
}

}  // namespace
