// The race through the real program: the nearest cars' shadows on the road
// with the shadow setting on and off, a shadow failure reported once, the
// lagging car's tag, and the race keys for gear shifting, votes, the
// options and the minus keys' value through SDL key events.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "graphics/shadow_textures.h"
#include "graphics/view.h"
#include "input/control_assignments.h"
#include "net/game_blocks.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/race_interface.h"
#include "race/session_commands.h"
#include "race/votes.h"
#include "screens/options_screen.h"
#include "test_support/race_program.h"
#include "test_support/sdl_input.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

int Brightness(uint32_t p) { return (int)((p >> 16) & 0xff) + (int)((p >> 8) & 0xff) + (int)(p & 0xff); }

// The picture of the chase view with the cars standing.
std::vector<uint32_t> Picture(RaceProgram& race, const char* name) {
  race.Frames(3, 20);
  if (!race.Pixels()) return {};
  race.Save(name);
  return race.Shot;
}

// Pixels of the name tags' green (0xa0f050) in a wide box around (x, y).
int TagGreen(const RaceProgram& race, int x, int y, int r) {
  int n = 0;
  for (int j = std::max(0, y - r); j <= std::min(race.Height - 1, y + r); ++j)
    for (int i = std::max(0, x - 3 * r); i <= std::min(race.Width - 1, x + 3 * r); ++i) {
      const uint32_t p = race.Pixel(i, j);
      const int red = (int)((p >> 16) & 0xff), green = (int)((p >> 8) & 0xff), blue = (int)(p & 0xff);
      if (green > 200 && blue < 120 && red > 100 && red < 200) ++n;
    }
  return n;
}

int MessageShown(const char* text) {
  int n = 0;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0] && strstr(m.Text, text)) ++n;
  return n;
}

void ShiftKey(RaceProgram& race, int key, int scan) {
  PushKey(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  race.Program.Key(key, scan);
  PushKey(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  race.Frames(2, 20);
}

}  // namespace

// The viewed car's shadow darkens the road beside it; with shadows off the
// road there is as lit as the rest.
TEST(RaceShadows, TheCarsShadowDarkensTheRoadBesideIt) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(100, 20);
  ASSERT_NE(TheSession, nullptr);
  ASSERT_GT(CurrentWorld->WorldMeshCount, 0) << "the venue is merged into world meshes";
  const int saved = Config::ShadowMode;
  SetViewMode(1);
  GamePaused = 1;
  race.Frames(10, 20);
  Config::ShadowMode = 2;
  const std::vector<uint32_t> on = Picture(race, "race_shadows_on.png");
  EXPECT_GT(ActiveCasterCount, 0) << "the cars cast";
  EXPECT_LE(ActiveCasterCount, 8);
  Config::ShadowMode = 0;
  const std::vector<uint32_t> off = Picture(race, "race_shadows_off.png");
  Config::ShadowMode = saved;
  GamePaused = 0;
  ASSERT_FALSE(on.empty());
  ASSERT_EQ(on.size(), off.size());
  int darker = 0, lighter = 0;
  for (size_t i = 0; i < on.size(); ++i) {
    const int d = Brightness(off[i]) - Brightness(on[i]);
    if (d > 24) ++darker;
    if (d < -24) ++lighter;
  }
  EXPECT_GT(darker, 20) << "a shadow on the road";
  EXPECT_LT(lighter, darker / 10 + 5) << "shadows only darken";
}

// A failed shadow rendering says so once and casts no more shadows until
// the graphics are reset.
TEST(RaceShadows, AShadowFailureIsReportedOnceAndShadowsStop) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(100, 20);
  const int saved = Config::ShadowMode;
  Config::ShadowMode = 2;
  ShadowTexturesFailed = 1;
  race.Frames(20, 20);
  EXPECT_EQ(MessageShown("Warning : shadow error"), 1);
  EXPECT_EQ(ShadowTexturesFailed, 2);
  ShadowTexturesFailed = 0;
  Config::ShadowMode = saved;
}

// A remote car whose states stopped carries "LAG (" and its lag even with
// the names off; one not yet in play or current carries nothing then.
TEST(RaceShadows, ALaggingCarIsTaggedEvenWithNamesOff) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  Car* viewed = race.CarAt(0);
  Car* other = race.CarAt(1);
  ASSERT_NE(other, nullptr);
  GamePaused = 1;
  other->Position = viewed->Position;
  const float* m = viewed->Orientation.m;
  other->Position.x = WrapAdd(other->Position.x, FloatToFixed(m[1] * 15.0f));
  other->Position.y = WrapAdd(other->Position.y, FloatToFixed(m[4] * 15.0f));
  other->Orientation = viewed->Orientation;
  SetViewMode(0);
  const int names = Config::ShowNames;
  Config::ShowNames = 0;
  const struct {
    int State, Tagged;
  } cases[] = {{1, 1}, {-1, 0}, {0, 0}};
  for (const auto& c : cases) {
    other->RemoteCar = 1;
    other->StateStale = c.State;
    other->StaleSeconds = 1.25f;
    race.Frames(3, 20);
    ASSERT_TRUE(race.Pixels());
    if (c.State == 1) race.Save("race_view0_lag.png");
    int x = 0, y = 0;
    const FixedVec over{other->Position.x, other->Position.y, WrapAdd(other->Position.z, 3 << 15)};
    ASSERT_TRUE(race.Project(over.x, over.y, over.z, &x, &y));
    EXPECT_EQ(TagGreen(race, x, y, 20) > 10, c.Tagged == 1) << "network state " << c.State;
  }
  other->RemoteCar = 0;
  other->StateStale = -1;
  Config::ShowNames = names;
  GamePaused = 0;
}

namespace {

std::vector<std::vector<uint8_t>> Queued;
void RecordQueued(int index, const void* data, int length) {
  if (index == -1) Queued.emplace_back((const uint8_t*)data, (const uint8_t*)data + length);
}
int WasQueued(std::initializer_list<int> packet) {
  for (const auto& q : Queued)
    if (q.size() == packet.size() && std::equal(q.begin(), q.end(), packet.begin())) return 1;
  return 0;
}

struct DrawnText {
  std::string Text;
  float X, Y;
};
std::vector<DrawnText> Texts;
void RecordText(const char* text, float x, float y, uint32_t, int) { Texts.push_back({text, x, y}); }

}  // namespace

// The race keys through the window into the screen that owns the session:
// each key and what it does.
TEST(RaceKeys, GearShiftVotesOptionsAndTheMinusKeys) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(60, 20);
  ASSERT_NE(TheSession, nullptr);
  OnlinePacketHook = RecordQueued;

  // Shift+G: the wheel's three shift kinds in turn; else automatic on or off.
  const int type = Config::ControlType, wheelKind = WheelShiftKind, otherAuto = OtherAutoShift;
  Config::ControlType = 1;
  WheelShiftKind = 0;
  const char* const kinds[3] = {"sequential", "shifter", "auto"};
  for (int i = 0; i < 3; ++i) {
    TheSession->NoticeTime = 0;
    ShiftKey(race, SDLK_g, SDL_SCANCODE_G);
    EXPECT_EQ(WheelShiftKind, (i + 1) % 3);
    EXPECT_EQ(std::string(TheSession->Notice1), std::string("SHIFT + G : Gear shift mode - ") + kinds[i]);
  }
  Config::ControlType = 0;
  OtherAutoShift = 0;
  TheSession->NoticeTime = 0;
  ShiftKey(race, SDLK_g, SDL_SCANCODE_G);
  EXPECT_EQ(OtherAutoShift, 1);
  EXPECT_STREQ(TheSession->Notice1, "SHIFT + G : Auto gear shift - on");
  race.Program.Key(SDLK_g, SDL_SCANCODE_G);  // without Shift: not the shift mode
  race.Frames(2, 20);
  EXPECT_EQ(OtherAutoShift, 1);
  Config::ControlType = type;
  WheelShiftKind = wheelKind;
  OtherAutoShift = otherAuto;

  // Shift+Q and Shift+R: the requests for qualifying and a restart; offline
  // this computer decides, so the action starts counting down.
  const struct {
    int Key, Scan, Request, Action;
  } votes[] = {{SDLK_q, SDL_SCANCODE_Q, 2, ActionQualify}, {SDLK_r, SDL_SCANCODE_R, 1, ActionRestart}};
  for (const auto& v : votes) {
    Queued.clear();
    CancelVotes();
    ShiftKey(race, v.Key, v.Scan);
    EXPECT_TRUE(WasQueued({17, v.Request, 0, 0})) << v.Key;
    // The request runs with its network step's block, then counts down.
    for (int i = 0; i < 60 && PendingAction == ActionNone; ++i) race.Frames(1, 20);
    EXPECT_EQ(PendingAction, v.Action) << v.Key;
    CancelVotes();
  }

  // The minus keys: 1, 2, 0 in turn, rate-limited like typed commands;
  // with Shift two values.
  const struct {
    int Key, Scan, Shift, Value;
  } minus[] = {{SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 1},
               {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 2},
               {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0},
               {SDLK_MINUS, SDL_SCANCODE_MINUS, 1, 1},
               {SDLK_MINUS, SDL_SCANCODE_MINUS, 1, 0}};
  for (const auto& k : minus) {
    race.Frames(30, 20);  // past the 500 ms of the rate limit
    Queued.clear();
    if (k.Shift) ShiftKey(race, k.Key, k.Scan);
    else race.Program.Key(k.Key, k.Scan), race.Frames(2, 20);
    EXPECT_TRUE(WasQueued({64, k.Value, 0, 0})) << k.Key << " shift " << k.Shift << " queued " << Queued.size()
                                                << (Queued.empty() ? -1 : (int)Queued.back()[0]);
  }
  race.Frames(30, 20);
  Queued.clear();
  race.Program.Key(SDLK_MINUS, SDL_SCANCODE_MINUS);
  race.Program.Key(SDLK_MINUS, SDL_SCANCODE_MINUS);
  race.Frames(2, 20);
  int sent = 0;
  for (const auto& q : Queued) sent += !q.empty() && q[0] == 64;
  EXPECT_EQ(sent, 1) << "the second within 500 ms is refused";
  OnlinePacketHook = nullptr;

  // F9 shows the wheel panel with the acceleration readout: lateral g right
  // of its glyph at the left of the middle, longitudinal after its glyph.
  RaceTextHook = RecordText;
  Texts.clear();
  race.Program.Key(SDLK_F9, SDL_SCANCODE_F9);
  race.Frames(2, 20);
  RaceTextHook = nullptr;
  EXPECT_EQ(InfoDisplay, 1);
  int lateral = 0, along = 0;
  for (const auto& t : Texts) {
    if (t.Y != 0.905f || t.Text.size() < 6) continue;
    const unsigned char first = (unsigned char)t.Text[0], last = (unsigned char)t.Text.back();
    if (t.X == -0.05f && (last == 0x95 || last == 0x8b || last == 0x9b)) ++lateral;
    if (t.X == 0.05f && (first == 0x95 || first == 0x8f || first == 0x90)) ++along;
  }
  EXPECT_GT(lateral, 0);
  EXPECT_GT(along, 0);
  race.Program.Key(SDLK_F9, SDL_SCANCODE_F9);  // and off again
  race.Frames(2, 20);
  EXPECT_EQ(InfoDisplay, 0);

  // Shift+O opens the options over the race.
  ShiftKey(race, SDLK_o, SDL_SCANCODE_O);
  EXPECT_TRUE(OptionsScreenOpen);
  ASSERT_NE(race.Head.Child, nullptr);
  race.Program.Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  race.Frames(3, 20);
}

// The driver's view looks from the driver's head, whether the eye follows
// the steering animation or stands still ("Disable Anim View "): it sat at
// the hips, inside the driver's own suit.
TEST(RaceShadows, TheDriversEyeIsAtTheHead) {
  RaceProgram race;
  if (!race.Start(1)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  Car* car = race.CarAt(0);
  ASSERT_NE(car, nullptr);
  const int saved = Config::DisableAnimView;
  SetViewMode(3);
  for (int still = 0; still < 2; ++still) {
    Config::DisableAnimView = still;
    race.Frames(3, 20);
    const float* m = car->Orientation.m;
    const float d[3] = {FixedToFloatValue(CurrentView->Position.x - car->Position.x),
                        FixedToFloatValue(CurrentView->Position.y - car->Position.y),
                        FixedToFloatValue(CurrentView->Position.z - car->Position.z)};
    const float up = m[2] * d[0] + m[5] * d[1] + m[8] * d[2];  // along the car's up axis
    EXPECT_GT(up, car->SeatPosition.z + 0.5f) << "still " << still;
    EXPECT_LT(up, car->SeatPosition.z + 1.0f) << "still " << still;
  }
  Config::DisableAnimView = saved;
}
