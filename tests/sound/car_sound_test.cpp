/*
 * Runs the engine synthesis alone on hand-made inputs, then whole cars through the generator and
 * the block mixer, and judges the samples and gains they leave behind. Input refills file-level
 * arrays and hands out pointers to them, so a test changes those arrays only after calling it. A
 * block is 441 stereo frames, 10 ms at 44100 frames a second. The car tests work on shared globals
 * (Listener, SoundScene, Samples, CurrentRace), which the fixtures prepare; what a test changes
 * beyond that it puts back itself.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "physics/car.h"
#include "platform/paths.h"
#include "race/race.h"
#include "sound/car_sound.h"
#include "sound/sample_table.h"
#include "sound_fixture.h"
#include "test_support/car_drive.h"

namespace {

// EngineSynthInput holds pointers to this and the arrays below, so they have to outlive Input.
// Each call of Input resets Values to the defaults.
float Values[29];
const uint8_t Semitones[3] = {6, 12, 0};
const uint8_t Order4[12] = {1, 3, 4, 2};
float Pulse[64];

// Inputs for an engine under full load. Order4 names four cylinders only, so tests with other
// counts set their own firing order.
EngineSynthInput Input(int cylinders, float rpm) {
  EngineSound s;
  s.SetDefaults();
  memcpy(Values, s.Values, sizeof Values);
  // Half a sine wave, from 0 up to 1 and back to 0 over the 64 samples.
  for (int i = 0; i < 64; ++i) Pulse[i] = std::sin(3.14159f * (float)i / 63.0f);
  EngineSynthInput in{};
  in.Cylinders = cylinders;
  // A cylinder fires once in two turns: 4 cylinders at 6000 rpm give 4 x 100 x 0.5 = 200 firings a
  // second.
  in.FiringRate = cylinders * rpm / 60.0f * 0.5f;
  in.Level = 1;
  in.Left = in.Right = 0.1f;
  in.RpmFraction = 0.8f;
  in.Load = 1;
  in.Doppler = 1;
  in.Values = Values;
  in.Semitones = Semitones;
  in.FiringOrder = Order4;
  in.Pulse = Pulse;
  in.PulseCount = 64;
  return in;
}

// Firings tried and made over the frames, one frame a call.
void CountFirings(EngineSynth* s, const EngineSynthInput& in, int frames, int* tried, int* made) {
  float out[2];
  *tried = *made = 0;
  for (int f = 0; f < frames; ++f) {
    // A firing draws from FrameRandom even when it misfires, so a changed value counts as one
    // tried.
    const int before = FrameRandom;
    float amplitude = 0;
    for (auto& bank : s->Pipes)
      for (auto& p : bank) amplitude += p.Amplitude;
    // One frame a call, so that two firings cannot fall into the same comparison.
    SynthesiseEngine(s, out, 1, in);
    float after = 0;
    for (auto& bank : s->Pipes)
      for (auto& p : bank) after += p.Amplitude;
    if (FrameRandom != before) ++*tried;
    // Between firings the amplitudes do not grow, so a larger sum means that a pulse really went
    // into a pipe.
    if (after > amplitude) ++*made;
  }
}

TEST(EngineSynthesis, FourCylindersAt6000FireEvery5ms) {
  EngineSynth s{};
  int tried, made;
  // 44100 frames are one second, hence 200 firings, one every 220.5 frames.
  CountFirings(&s, Input(4, 6000), 44100, &tried, &made);
  EXPECT_NEAR(tried, 200, 1);
  EXPECT_NEAR(made, 200, 2);
  // The rev limiter's ignition cut: misfire 0.5 skips about half.
  EngineSynthInput cut = Input(4, 6000);
  // Misfires must lower only the firings made, not those tried. With 200 draws at one half the
  // usual scatter is about 7, so 25 leaves ample room.
  cut.Misfire = 0.5f;
  CountFirings(&s, cut, 44100, &tried, &made);
  EXPECT_NEAR(tried, 200, 1);
  EXPECT_NEAR(made, 100, 25);
}

// The sound repeats at the firing interval, cylinders x rpm / 120 a second.
TEST(EngineSynthesis, TheSoundRepeatsAtTheFiringRate) {
  struct Case {
    int Cylinders;
    float Rpm;
  } cases[] = {{4, 3000}, {4, 6000}, {6, 4500}, {8, 2400}, {1, 9000}};
  static float block[882];
  for (const Case& c : cases) {
    EngineSynth s{};
    EngineSynthInput in = Input(c.Cylinders, c.Rpm);
    // Covers up to 12 cylinders, which the shared four-cylinder order does not.
    const uint8_t order[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    in.FiringOrder = order;
    // Has to follow Input, which has just written the defaults back.
    Values[3] = 0;  // no unevenness: every firing alike
    std::vector<float> left;
    // Two seconds of sound, of which the first is dropped while the pipes settle.
    for (int b = 0; b < 200; ++b) {
      memset(block, 0, sizeof block);
      SynthesiseEngine(&s, block, 441, in);
      if (b >= 100)
        for (int f = 0; f < 441; ++f) left.push_back(block[f * 2]);
    }
    // In frames: 4 cylinders at 3000 rpm give 44100 x 120 / 12000 = 441, and 6 at 4500 give 196.
    const double period = 44100.0 * 120.0 / (c.Cylinders * c.Rpm);
    // Correlation of the sound with itself moved by lag frames, scaled so that 1 means a perfect
    // repeat whatever the loudness. The tiny term avoids dividing by zero on silence.
    auto correlation = [&](double lag) {
      // Rounded to whole frames: 220.5 becomes 221. At the shortest period, 196, the 3 % checks
      // still land on other lags, 202 and 190.
      const int l = (int)std::lround(lag);
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = 0; i + l < left.size(); ++i) {
        xy += (double)left[i] * left[i + l];
        xx += (double)left[i] * left[i];
        yy += (double)left[i + l] * left[i + l];
      }
      return xy / std::sqrt(xx * yy + 1e-30);
    };
    EXPECT_GT(correlation(period), 0.9) << c.Cylinders << " at " << c.Rpm;
    // Not at 3 % off it, nor at half of it.
    EXPECT_LT(correlation(period * 0.5), correlation(period)) << c.Cylinders << " at " << c.Rpm;
    EXPECT_LT(correlation(period * 1.03), correlation(period)) << c.Cylinders << " at " << c.Rpm;
    EXPECT_LT(correlation(period * 0.97), correlation(period)) << c.Cylinders << " at " << c.Rpm;
  }
}

TEST(EngineSynthesis, AStoppedEngineRingsOut) {
  EngineSynth s{};
  static float block[882];
  EngineSynthInput in = Input(4, 3000);
  // 0.2 s at 100 firings a second, so the pipes are ringing when the engine stops.
  for (int b = 0; b < 20; ++b) SynthesiseEngine(&s, block, 441, in);
  in.FiringRate = 1;
  in.Level = 0;
  // Tells afterwards whether any firing was tried in the 0.4 s that follow.
  const int before = FrameRandom;
  double first = 0, later = 0;
  for (int b = 0; b < 40; ++b) {
    memset(block, 0, sizeof block);
    SynthesiseEngine(&s, block, 441, in);
    double e = 0;
    for (float v : block) e += (double)v * v;
    if (b == 0) first = e;
    if (b == 39) later = e;
  }
  EXPECT_EQ(FrameRandom, before);  // no firing
  EXPECT_GT(first, 0.0);           // still sounding
  EXPECT_LT(later, first);         // and dying away
}

// Goes through 12 cylinder counts, one or two banks, attached or not, and three orders, with 0.3 s
// of sound for each combination.
TEST(EngineSynthesis, EveryCountAndLayoutStaysFinite) {
  // Damaged bytes too: orders outside 1..cylinders and semitones of 255.
  const uint8_t orders[3][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                 {0, 11, 5, 0, 3, 9, 2, 8, 4, 10, 1, 7},
                                 {255, 200, 13, 0, 12, 1, 99, 3, 44, 6, 7, 2}};
  const uint8_t loud[3] = {255, 255, 255};
  static float block[882];
  for (int cylinders = 1; cylinders <= 12; ++cylinders)
    for (int banks = 0; banks < 2; ++banks)
      for (int attached = 0; attached < 2; ++attached)
        for (const auto& order : orders) {
          // A fresh synth each time, so that a bad value is reported for the combination that made
          // it.
          EngineSynth s{};
          EngineSynthInput in = Input(cylinders, 9000);
          in.TwoBanks = banks;
          in.Attached = attached;
          in.FiringOrder = order;
          // Compares addresses, which works because the loop takes the orders by reference. Only
          // the damaged order gets the semitones of 255.
          in.Semitones = &order == &orders[2] ? loud : Semitones;
          for (int b = 0; b < 30; ++b) {
            memset(block, 0, sizeof block);
            SynthesiseEngine(&s, block, 441, in);
            for (float v : block) ASSERT_TRUE(std::isfinite(v)) << cylinders << " " << banks << " " << attached;
          }
        }
}

class CarSoundTest : public SoundFixture {
 protected:
  void SetUp() override {
    old_ = ProgramFolder();
    // Set before the interface samples are loaded, so that they come from the game's folder.
    SetProgramFolder(KIVORA_GAME_DIR);
    SoundFixture::SetUp();
    LoadInterfaceSamples();
    // The listener stands at the origin, unturned, so the distances follow directly from where a
    // test puts its cars.
    Listener.Position = FixedVec{};
    Listener.Orientation.SetRotationZ(0);
    Listener.Kind = 1;
    CarSound::ForgetAll();
  }
  void TearDown() override {
    // The race belongs to the test object, which goes after TearDown; the global must not point to
    // it any longer.
    CurrentRace = nullptr;
    CarSound::ForgetAll();
    FreeInterfaceSamples();
    SoundFixture::TearDown();
    SetProgramFolder(old_);
  }
  static double Energy(const float* block) {
    double e = 0;
    for (int i = 0; i < 882; ++i) e += (double)block[i] * block[i];
    return e;
  }
  static void ClearBlocks() {
    memset(SoundScene.Dry, 0, sizeof SoundScene.Dry);
    memset(SoundScene.Direct, 0, sizeof SoundScene.Direct);
  }
  // The energy of one block of the car's sound, after a few to settle.
  static double BlockEnergy(Car* car, int attached = 0) {
    // Cleared before each block, so only the fourth is measured and the first three just let the
    // sound settle.
    for (int b = 0; b < 4; ++b) {
      ClearBlocks();
      CarSound::Generate(car, 441, attached, 1, 0);
    }
    return Energy(SoundScene.Dry) + Energy(SoundScene.Direct);
  }
  CarDrive drive;
  std::string old_;
};

TEST_F(CarSoundTest, HornsByValueAndEmptySlots) {
  Car* car = drive.AddCar(2, 0.0f, 5.0f);
  ASSERT_NE(car, nullptr);
  car->CarEngine.Speed = 0;  // engine quiet
  car->CarEngine.Running = 0;
  // The level with the engine off and no horn, against which the rows are judged.
  const double quiet = BlockEnergy(car);
  struct Case {
    int Horn;
    // Horns 1 and 5 are heard; 0 is no horn, and 6 and 9 have no sample to play.
    int Heard;
  } cases[] = {{1, 1}, {5, 1}, {0, 0}, {6, 0}, {9, 0}};
  for (const Case& c : cases) {
    // Starts the car's sound afresh, so a horn from the row before cannot ring into this one.
    CarSound::Init(car);
    car->Inputs.Values[CarInputs::Horn] = (uint16_t)c.Horn;
    const double e = BlockEnergy(car);
    if (c.Heard)
      EXPECT_GT(e, quiet * 10 + 1e3) << c.Horn;
    else
      EXPECT_LE(e, quiet + 1e-3) << c.Horn;
  }
  // Without the horn's sample only the horn goes quiet.
  car->Inputs.Values[CarInputs::Horn] = 1;
  WaveSample horn = Samples[SampleHorn1];
  // Samples is shared by all tests, so the horn taken out here is put back below.
  Samples[SampleHorn1] = WaveSample{};
  CarSound::Init(car);
  EXPECT_LE(BlockEnergy(car), quiet + 1e-3);
  Samples[SampleHorn1] = horn;
  car->Inputs.Values[CarInputs::Horn] = 0;

  // A running engine without its whine sample still sounds.
  car->CarEngine.Running = 1;
  // Engine speed is in radians a second: 600 is about 5730 rpm.
  car->CarEngine.Speed = 600;
  car->Gear = 3;
  CarSound::Init(car);
  const double running = BlockEnergy(car, 1);
  EXPECT_GT(running, 0.0);
  SampleSlot whine = car->CarEngine.Samples[Engine::WhineSample];
  car->CarEngine.Samples[Engine::WhineSample] = SampleSlot{};
  CarSound::Init(car);
  const double withoutWhine = BlockEnergy(car, 1);
  car->CarEngine.Samples[Engine::WhineSample] = whine;
  EXPECT_GT(withoutWhine, 0.0);
}

TEST_F(CarSoundTest, DisabledGroupsAreSilent) {
  Car* car = drive.AddCar(2, 0.0f, 5.0f);
  ASSERT_NE(car, nullptr);
  car->Speed = 40.0f;
  car->CarEngine.Speed = 600.0f;
  car->CarEngine.Running = 1;
  CarSound::Init(car);
  CarSoundState* s = CarSound::StateOf(car);
  BlockEnergy(car);
  // Both gains must be above zero first, or the zeros checked below would prove nothing.
  EXPECT_GT(s->Wind.Left, 0.0f);
  EXPECT_GT(s->Synth.PreviousLeft, 0.0f);
  // Shifts bind before the or, so the mask is 0x101: bit 8 is the wind and bit 0 the exhaust.
  s->Enabled &= ~(1u << 8 | 1u);  // wind and exhaust
  BlockEnergy(car);
  EXPECT_EQ(s->Wind.Left, 0.0f);
  EXPECT_EQ(s->Synth.PreviousLeft, 0.0f);
}

class SceneTest : public CarSoundTest {
 protected:
  // The drive owns the cars: the race lets go of them before it goes.
  ~SceneTest() override {
    for (RacePlayer& slot : race.Slots) slot.Car = nullptr;
  }
  // Puts count cars, at most 8, in a line from the listener, 5 further out each time, so a lower
  // index means a nearer car. They all have running engines, so silence comes from the mixer's
  // choice.
  void Place(int count) {
    for (RacePlayer& slot : race.Slots) slot.Car = nullptr;
    race.SlotCount = count;
    for (int i = 0; i < count; ++i) {
      Car* car = drive.AddCar(2, 0.0f, 5.0f + 5.0f * (float)i);
      ASSERT_NE(car, nullptr);
      car->CarEngine.Speed = 500;
      car->CarEngine.Running = 1;
      race.Slots[i].Car = car;
      cars[i] = car;
    }
    CurrentRace = &race;
  }
  Race race;
  Car* cars[8]{};
  int16_t out[882];
};

TEST_F(SceneTest, TheFiveNearestAreHeard) {
  Place(7);
  // A few blocks, so the gains have followed the choice of cars before they are read.
  for (int b = 0; b < 3; ++b) CarSoundScene::MixBlock(out);
  for (int i = 0; i < 7; ++i) {
    const CarSoundState* s = CarSound::StateOf(cars[i]);
    if (i < 5)
      EXPECT_GT(s->Synth.PreviousLeft, 0.0f) << i;
    else
      EXPECT_EQ(s->Synth.PreviousLeft, 0.0f) << i;
  }
  // The listener's own car counts first though it is the furthest.
  Listener.ListenerCar = cars[6];
  Listener.InCar = 1;
  for (int b = 0; b < 3; ++b) CarSoundScene::MixBlock(out);
  // The listener's car takes one of the five places, so the last goes to car 3, and car 4, heard
  // before, drops out.
  EXPECT_GT(CarSound::StateOf(cars[6])->Synth.PreviousLeft, 0.0f);
  EXPECT_EQ(CarSound::StateOf(cars[4])->Synth.PreviousLeft, 0.0f);
}

// Eight rows across the road, left to right, of 16 bytes each.
uint8_t EchoTable[128];
const uint8_t* TableOf(const TrackPath*, int) { return EchoTable; }

TEST_F(SceneTest, EchoFollowsThePlaceAcrossTheRoad) {
  Place(1);
  TrackPath path;
  PathNode nodes[2];
  nodes[0].Position = FixedVec{0, 0, 0};
  // Positions are 16.16 fixed point, so this node lies 20 m along y and x is the offset across the
  // road.
  nodes[1].Position = FixedVec{0, 20 << 16, 0};
  for (PathNode& n : nodes) {
    n.Direction = Vec3{0, 1, 0};
    n.LeftLimit = -4.4f;  // the echo reads between -4 and 4
    n.RightLimit = 4.4f;
  }
  path.NodeCount = 2;
  path.Nodes = nodes;
  cars[0]->Follower->Path = &path;
  cars[0]->Follower->Node = 0;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      EchoTable[r * 16 + k] = (uint8_t)(4 * r + 1);  // left
      EchoTable[r * 16 + k + 8] = 0;
    }
  // The mixer asks for a node's bytes through this hook, so the test needs no track file.
  PathNodeEchoTable = TableOf;
  const float g = (Config::EchoB + 1.0f) * 0.004f;
  // The eight rows span -4 to 4 m, so the place is (lateral + 4) x 7 / 8. At 0 m that is 3.5,
  // halfway between 13 and 17, which gives 15; at -4 + 8/7 it is row 1, byte 5. Beyond the ends
  // the outer rows hold, 1 and 29.
  struct Case {
    float Lateral;  // metres right of the path
    float Bytes;    // the weighted left byte
  } cases[] = {{-6.0f, 1}, {6.0f, 29}, {0.0f, 4 * 3.5f + 1}, {-4.0f + 8.0f / 7.0f, 5}};
  for (const Case& c : cases) {
    cars[0]->Position.x = (int32_t)(c.Lateral * 65536);
    CarSoundScene::MixBlock(out);
    for (int k = 0; k < 8; ++k) {
      EXPECT_NEAR(EchoLines[k].Left, g * c.Bytes, 1e-4) << c.Lateral;
      EXPECT_NEAR(EchoLines[k].Right, g * c.Bytes, 1e-4) << c.Lateral;
    }
  }
  // No node: no echo.
  cars[0]->Follower->Node = -1;
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(EchoLines[0].Left, 0.0f);

  // Every byte 255 and a loud car for a minute: the lines stay bounded.
  memset(EchoTable, 255, sizeof EchoTable);
  cars[0]->Follower->Node = 0;
  cars[0]->Position.x = 0;
  // Raises the gain to 2 x 0.004 = 0.008 a byte, which is 2.04 for a byte of 255.
  Config::EchoB = 1;
  for (int b = 0; b < 6000; ++b) {
    // Repeatable noise between -10000 and 9999, laid into the dry sound before each mix so that
    // the echo lines are fed throughout.
    for (int i = 0; i < 882; ++i) SoundScene.Dry[i] = (float)((i * 7919 + b * 31) % 20000 - 10000);
    CarSoundScene::MixBlock(out);
  }
  float most = 0;
  for (const EchoLine& e : EchoLines)
    for (int i = 0; i < e.Length * 2; ++i) {
      // Tested before fmax, which passes over a NaN and would hide it from the bound below.
      ASSERT_TRUE(std::isfinite(e.Ring[i]));
      most = std::fmax(most, std::fabs(e.Ring[i]));
    }
  EXPECT_LT(most, 1e6f);
  // The echo setting and the table hook are globals the fixture does not reset, and the tests
  // after this one use them too.
  Config::EchoB = 0.5f;
  PathNodeEchoTable = nullptr;
}

TEST_F(SceneTest, LimiterClipFlagAndCockpit) {
  Place(1);
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(SoundScene.Clipped, 0);
  // Far above the 16-bit range. MixBlock adds to what lies in the scene, so the samples put here
  // reach the output.
  for (float& v : SoundScene.Direct) v = 60000.0f;
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(SoundScene.Clipped, 1);
  // The limit is applied before the volume: 60000 is held to 32767 and then scaled.
  EXPECT_EQ(out[0], (int16_t)lrintf(32767 * CarSoundVolume));
  for (float& v : SoundScene.Direct) v = -60000.0f;
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(out[1], (int16_t)-lrintf(32767 * CarSoundVolume));
  // Nothing is injected this time. The flag falls back to 0, so it speaks for the latest block
  // only and the loud samples were not kept.
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(SoundScene.Clipped, 0);
  // Muffling in the cabin, none once the listener leaves it.
  Listener.ListenerCar = cars[0];
  Listener.InCar = 1;
  Listener.Kind = 0;
  CarSoundScene::MixBlock(out);
  // The amount of muffling comes from the car's own engine sound values.
  EXPECT_FLOAT_EQ(SoundScene.Cockpit, cars[0]->CarEngine.Sound.Values[23]);
  // InCar and ListenerCar stay as they are; changing the kind of view alone ends the muffling.
  Listener.Kind = 1;
  CarSoundScene::MixBlock(out);
  EXPECT_EQ(SoundScene.Cockpit, 0.0f);
}

}  // namespace
