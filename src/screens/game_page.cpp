/*
 * Runs two option pages that edit the settings in place: the rows are given pointers to Config
 * values, AI names and key texts, so a change counts in memory at once. Each Update adds the
 * page's rows afresh, which lets rows come and go with the chosen tab or switch. The files are
 * written when a page is closed, in the branch that also deletes it. The frame-time arrows go
 * through StepMinFrameTime, which works in milliseconds while the page shows frames per second.
 */
#include "screens/game_page.h"

#include <cstdio>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/language_list.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

namespace {

// Beside the options screen's page column.
const RowLayout kGameRows = {-0.62f, -0.05f, -0.03f, 0.5f, 0.52f, 0.58f, 0.05f};
const RowLayout kMiscRows = {-0.62f, -0.05f, -0.03f, 0.45f, 0.47f, 0.53f, 0.05f};

// These tables hold the addresses of text slots, not the texts, so a slot given a new text needs
// no change here.
const char** const kReplaySave[] = {&TextSlots[T_3a_asavnono], &TextSlots[T_3a_asavmanu], &TextSlots[T_3a_asavauto]};
const char** const kRestart[] = {&TextSlots[T_3a_rs_fixed], &TextSlots[T_3a_rs_finis], &TextSlots[T_3a_rs_revfi],
                                 &TextSlots[T_3a_rs_randm]};
const char** const kTabs[] = {&TextSlots[T_3a_ogm_ainm], &TextSlots[T_3g_ogm_fkey], &TextSlots[T_3g_ogm_ctrl],
                              &TextSlots[T_3g_ogm_alte]};
const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};
// The reverse of kNoYes, for a flag whose set bit means "no".
const char** const kYesNo[] = {&TextSlots[T_3a_smlysbrk], &TextSlots[T_3a_smlnobrk]};
const char** const kPathUpdate[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3a_puusrcar], &TextSlots[T_3a_puallcar]};

void SetFigure(Screen*, intptr_t driver, intptr_t figure) {
  if (driver >= 0 && driver < AI_NAME_COUNT) AINames[driver].Figure = (uint8_t)figure;
}

// Milliseconds per frame from slowest to fastest, 10 to 50 frames per second. A higher index is a
// higher rate, and StepMinFrameTime depends on that order.
const int kFrameTimes[] = {100, 83, 67, 55, 50, 40, 33, 30, 28, 25, 22, 20};
const int kFrameTimeCount = (int)(sizeof kFrameTimes / sizeof kFrameTimes[0]);

void FrameRateArrow(Screen* owner, intptr_t, intptr_t value) {
  Config::MinFrameTime = StepMinFrameTime(Config::MinFrameTime, (int)value == 1);
  ((MiscPage*)owner)->FrameRate = 1000 / Config::MinFrameTime;
}
void SleepArrow(Screen*, intptr_t, intptr_t value) {
  // Moves by 1 ms and stays within 1 to 20.
  const int v = Config::MinSleep + ((int)value == 1 ? 1 : -1);
  Config::MinSleep = v < 1 ? 1 : v > 20 ? 20 : v;
}
void DebounceArrow(Screen*, intptr_t, intptr_t value) {
  // Moves by 10 and is held within 20 to 200, so 195 goes up to 200 and not 205.
  const int v = Config::Debounce + ((int)value == 1 ? 10 : -10);
  Config::Debounce = v < 20 ? 20 : v > 200 ? 200 : v;
}

}  // namespace

// A higher frame rate means a smaller t. Long frame times follow the table, where 33 is raised to
// 30 or lowered to 40; below 20 ms the steps are 1 ms.
int StepMinFrameTime(int t, int raise) {
  // From 21 the step gives 20, then 19, down to a floor of 10 ms, or 100 frames per second.
  if (raise && t < 22) return t - 1 < 10 ? 10 : t - 1;
  // Lowering from 19 gives 20, the table's last entry, so the next step down continues in the
  // table at 22.
  if (!raise && t < 20) return t + 1 > 100 ? 100 : t + 1;
  int i = 0;
  while (i < kFrameTimeCount && kFrameTimes[i] != t) ++i;
  if (i == kFrameTimeCount) i = 0;  // a value not in the table counts as its first entry
  if (raise) return kFrameTimes[i + 1 < kFrameTimeCount ? i + 1 : kFrameTimeCount - 1];
  return kFrameTimes[i > 0 ? i - 1 : 0];
}

Screen* GamePage::Create(Screen* parent) {
  // The value initialisation starts Tab at 0, the AI names. A failed allocation gives null here
  // rather than an exception.
  GamePage* p = new (std::nothrow) GamePage();
  if (p) ScanLanguages(&p->Languages);
  return p ? OpenOptionsPage(&p->Head, parent, Update, HandleEvent) : nullptr;
}

Screen* GamePage::Update(Screen* screen) {
  GamePage* p = (GamePage*)screen;
  if (!screen->Alive) {
    // Runs before SaveAINames so that the converted names are the ones saved.
    for (AINameEntry& e : AINames) CopyNameUpper8(&e);
    SaveAINames();
    SaveFKeyMessages();
    WriteConfigFile();
    delete p;
    return nullptr;
  }
  // No rows are added in a frame where this returns 0.
  if (!BeginOptionsPage(screen, Text(T_3a_tit_game), &kGameRows)) return screen;
  const float h = kGameRows.RowHeight;
  float y = -0.72f;
  AddChoiceRow(screen, Text(T_3a_sprsvopt), y, &Config::SPRAutoSave, 3, kReplaySave, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3a_mprsvopt), y += h, &Config::MPRAutoSave, 3, kReplaySave, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3a_nonqracr), y += h, &Config::RaceStart, 4, kRestart, nullptr, nullptr, 0);
  // The extra half row sets the tab choice apart. With rows 0.05 high it stands at -0.545, and the
  // first edit row at -0.47.
  AddChoiceRow(screen, "Edit AI names / F keys :", y += h * 1.5f, &p->Tab, 4, kTabs, nullptr, nullptr, 0);
  y += h * 1.5f;
  if (p->Tab == 0) {
    for (int i = 0; i < AI_NAME_COUNT; ++i, y += h) {
      // Labels has 12 entries, so AI_NAME_COUNT must not grow past 12 without enlarging it. The
      // key tabs use 12 at most.
      snprintf(p->Labels[i], sizeof p->Labels[i], Text(T_3a_aidrvnum), i + 1);
      AddTextFieldRow(screen, p->Labels[i], y, AINames[i].Name, (int)sizeof AINames[i].Name, nullptr);
      // Any Figure other than 1 is shown as the man. Both buttons carry the driver's index i, and
      // SetFigure checks its range before writing.
      const int woman = AINames[i].Figure == 1;
      AddElement(screen, 0.52f, y, 0.62f, y + h, 0, PtrWord(Text(T_3a_smallman)), i, 0, EK_BUTTON_PARAM,
                 woman ? &TextUnselected : &TextSelected, SetFigure);
      AddElement(screen, 0.62f, y, 0.74f, y + h, 1, PtrWord(Text(T_3a_smallwmn)), i, 0, EK_BUTTON_PARAM,
                 woman ? &TextSelected : &TextUnselected, SetFigure);
    }
  } else {
    // The tabs share one array: 0 to 7, 8 to 19 and 20 to 31. ALT + F4 is row 3 of the last tab,
    // so it edits text 23.
    const int first = p->Tab == 1 ? 0 : p->Tab == 2 ? 8 : 20, count = p->Tab == 1 ? 8 : 12;
    for (int i = 0; i < count; ++i, y += h) {
      if (p->Tab == 1) snprintf(p->Labels[i], sizeof p->Labels[i], Text(T_3a_f_keynum), i + 1);
      else snprintf(p->Labels[i], sizeof p->Labels[i], p->Tab == 2 ? "CTRL + F%d" : "ALT + F%d", i + 1);
      AddTextFieldRow(screen, p->Labels[i], y, FKeyMessages[first + i], FKeyMessageSize, nullptr);
    }
  }
  AddElement(nullptr, 0.78f, -0.72f, 1.0f, -0.67f, 0, PtrWord(Text(T_3g_lang_cln)), 0, 0, EK_LABEL, &TextUnselected,
             nullptr);
  AddLanguageButtons(screen, &p->Languages, 0.78f, 0.98f, -0.66f, 0.05f, -0.66f, 0.8f, -0.22f);
  EndOptionsPage();
  return screen;
}

void GamePage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }

Screen* MiscPage::Create(Screen* parent) {
  MiscPage* p = new (std::nothrow) MiscPage();
  if (!p) return nullptr;
  // A zero or negative frame time would break the division, so it counts as 10 ms, shown as 100.
  p->FrameRate = 1000 / (Config::MinFrameTime > 0 ? Config::MinFrameTime : 10);
  p->Sync = Config::VerticalSync;
  return OpenOptionsPage(&p->Head, parent, Update, HandleEvent);
}

Screen* MiscPage::Update(Screen* screen) {
  MiscPage* p = (MiscPage*)screen;
  if (!screen->Alive) {
    WriteConfigFile();
    delete p;
    return nullptr;
  }
  // The row further down writes straight to Config, so the change is noticed here in the next
  // Update. Sync is brought level first, and so one change causes one device reset.
  if (Config::VerticalSync != p->Sync) {
    // The swap interval is chosen when the device is reset.
    p->Sync = Config::VerticalSync;
    VerticalSync = Config::VerticalSync;
    ResetDevice();
  }
  if (!BeginOptionsPage(screen, Text(T_3a_tit_misc), &kMiscRows)) return screen;
  const float h = kMiscRows.RowHeight;
  float y = -0.72f;
  AddCycleRow(screen, Text(T_3a_flsvsync), y, &Config::VerticalSync, 2, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_limitfps), y += h, &Config::GameLimitFPS, 2, kNoYes, nullptr, nullptr);
  // y advances inside the call, so with the limit off the rows below close up instead of leaving a
  // gap.
  if (Config::GameLimitFPS) {
    // Worked out again in each drawn frame, as the arrows change the frame time and the shown rate
    // is derived from it: 33 ms shows as 30.
    p->FrameRate = 1000 / (Config::MinFrameTime > 0 ? Config::MinFrameTime : 10);
    AddStepperRow(screen, Text(T_3a_maxfrmrt), Text(T_3g_tx_x_fps), y += h, 0, &p->FrameRate, FrameRateArrow, nullptr);
  }
  AddStepperRow(screen, Text(T_3a_minsleep), Text(T_3g_txt_x_ms), y += h, 0, &Config::MinSleep, SleepArrow, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_sndlgval), y += h, &Config::SoundDelay, 0.05f, 0.2f, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_useplset), y += h, &Config::AIUsePlySetup, 2, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_useplcol), y += h, &Config::AIUsePlyColours, 2, kNoYes, nullptr, nullptr);
  AddChoiceRow(screen, Text(T_3a_updtpath), y += h, &Config::UpdatePath, 3, kPathUpdate, nullptr, nullptr, 0);
  AddStepperRow(screen, Text(T_3g_debounce), Text(T_3g_txt_x_ms), y += h, 0, &Config::Debounce, DebounceArrow,
                nullptr);
  AddFloatSliderRow(screen, Text(T_3a_anlgsval), y += h, &Config::SteerSmooth, 0.0f, 0.9f, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3g_autogets), y += h, &Config::AutoGetSkins, 2, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_multispd), y += h, &Config::MPSpeedupOpt, 2, kNoYes, nullptr, nullptr);
  if (Config::MPSpeedupOpt)
    AddFloatSliderRow(screen, Text(T_3g_multidst), y += h, &Config::MPDrawDist, 80.0f, 240.0f, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3g_dynamlod), y += h, &Config::DynamicLod, 0.0f, 1.0f, nullptr, nullptr);
  // "Load track when starting" is the clear state of bit 4.
  AddToggleRow(screen, Text(T_3g_introopt), y += h, &Config::EditorOptions, 4, kYesNo, nullptr, nullptr);
  // These rows each switch one bit of the shared EditorOptions word.
  AddToggleRow(screen, Text(T_3g_local_12), y += h, &Config::EditorOptions, 128, kNoYes, nullptr, nullptr);
  AddToggleRow(screen, Text(T_3g_time_fps), y += h, &Config::EditorOptions, 256, kNoYes, nullptr, nullptr);
  AddToggleRow(screen, Text(T_3g_shfflags), y += h, &Config::EditorOptions, 0x8000, kNoYes, nullptr, nullptr);
  // The skin downloads in progress come with the downloader; its heading.
  AddElement(nullptr, 0.55f, -0.72f, 1.0f, -0.67f, 0, PtrWord(Text(T_3g_skin_d_q)), 0, 0, EK_LABEL, &TextUnselected,
             nullptr);
  EndOptionsPage();
  return screen;
}

void MiscPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
