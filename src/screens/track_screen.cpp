#include "screens/track_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "screens/intro_screen.h"
#include "screens/menu_keys.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/track_table.h"
#include "world/world.h"

static const char* const TimeWords[8] = {"Dawn", "Sunrise", "Morning", "Day", "Afternoon", "Sunset", "Dusk", "Night"};
static const char* const SkyWords[3] = {"Clear", "Cloudy", "Overcast"};

void FormatLightSchemeName(char* out, int size, int row, int index) {
  if (size > 0) out[0] = 0;
  if (row < 0 || row >= TrackInfoCount || index < 0 || index >= TrackTable[row].LightSchemeCount) return;
  const int time = TrackTable[row].TimeOfDay[index] & 7, sky = TrackTable[row].Sky[index] % 3;
  if (!strcmp(Text(T_tx_noun_adj), "na")) snprintf(out, size, "%s %s", TimeWords[time], SkyWords[sky]);
  else snprintf(out, size, "%s %s", SkyWords[sky], TimeWords[time]);
}

int LoadSelectedTrack() {
  delete CurrentWorld;
  CurrentWorld = new World;
  const int row = FindTrackInfo(Config::MapName, nullptr);
  const char* code = row >= 0 ? TrackTable[row].Code : "";
  if (!CurrentWorld->StartLoad(Config::MapName, code, 1, 0, Config::ConfigIndex, Config::Flip, Config::Lighting)) {
    delete CurrentWorld;
    CurrentWorld = nullptr;
    return 0;
  }
  return 1;
}

Screen* TrackScreen::Create(Screen* parent, int online) {
  TrackScreen* s = (TrackScreen*)calloc(1, sizeof(TrackScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, "track", 1);
  s->Online = online;
  s->Venue = -1;
  Refresh(s);
  SetCurrentScreen(&s->Head);
  return &s->Head;
}

void TrackScreen::Refresh(TrackScreen* s) {
  s->Venue = FindTrackInfo(Config::MapName, nullptr);
  if (s->Venue < 0) {
    SelectVenue(s, 0);
    return;
  }
  s->ConfigIndex = Config::ConfigIndex;
  s->Reversed = Config::Flip;
  s->LightScheme = Config::Lighting;
}

void TrackScreen::SelectVenue(TrackScreen* s, int index) {
  if (index < 0 || index >= TrackInfoCount || index == s->Venue) return;
  s->Venue = index;
  s->ConfigIndex = index == TrackInfoCount - 1 ? 3 : 1;
  s->Reversed = 0;
  s->LightScheme = 0;
}

void TrackScreen::Apply(TrackScreen* s) {
  if (s->Venue < 0) return;
  const TrackInfo& info = TrackTable[s->Venue];
  const int sameVenue = CurrentWorld && !strcmp(Config::MapName, info.Name) && !CurrentWorld->LoadFailed;
  snprintf(Config::MapName, sizeof Config::MapName, "%s", info.Name);
  Config::ConfigIndex = s->ConfigIndex;
  Config::Flip = info.PathFlags[s->ConfigIndex - 1] ? s->Reversed : 0;
  Config::Lighting = s->LightScheme;
  if (sameVenue && !CurrentWorld->IsLoading()) {
    CurrentWorld->SetConfig(Config::ConfigIndex, Config::Flip);
    CurrentWorld->LightSchemeIndex = Config::Lighting;
  } else {
    LoadSelectedTrack();
  }
}

static void PickVenue(Screen* owner, intptr_t, intptr_t value) {
  TrackScreen::SelectVenue((TrackScreen*)owner, (int)value);
}
static void PickConfig(Screen* owner, intptr_t, intptr_t value) {
  TrackScreen* s = (TrackScreen*)owner;
  s->ConfigIndex = (int)value / 2;
  s->Reversed = (int)value & 1;
}
static void PickWeather(Screen* owner, intptr_t, intptr_t value) { ((TrackScreen*)owner)->LightScheme = (int)value; }
static void Finish(Screen* owner, intptr_t, intptr_t value) {
  if (value) TrackScreen::Apply((TrackScreen*)owner);
  Screen::Close(owner);
}

static const Colour4* Chosen(int yes) { return yes ? &TextSelected : &TextUnselected; }

Screen* TrackScreen::Update(Screen* screen) {
  TrackScreen* s = (TrackScreen*)screen;
  if (!screen->Alive) {
    free(s);
    return nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  if (StepWorldLoad() && CurrentWorld) DrawText(CurrentWorld->ProgressText, -0.95f, -0.9f, 0.03f, 0.03f, 0xFF808080u, 0);
  AddTitleBar(Text(T_3a_trackbtn), 0, 1.0f, 0);
  for (int i = 0; i < TrackInfoCount; ++i) {
    const float y = -0.7f + 0.09f * (float)i;
    AddElementLatin(screen, -0.95f, y, -0.45f, y + 0.08f, i, PtrWord(TrackTable[i].Name), 0, 0, EK_BUTTON_PARAM,
                    Chosen(i == s->Venue), PickVenue);
  }
  if (s->Venue >= 0) {
    const TrackInfo& info = TrackTable[s->Venue];
    AddElement(nullptr, -0.35f, -0.7f, 0.2f, -0.63f, 0, PtrWord(Text(T_3a_cnfg_hdr)), 0, 0, EK_LABEL, nullptr,
               nullptr);
    for (int c = 1; c <= info.ConfigCount; ++c) {
      const float y = -0.7f + 0.08f * (float)c;
      const int chosen = c == s->ConfigIndex;
      AddElementLatin(screen, -0.35f, y, 0.15f, y + 0.07f, 2 * c, PtrWord(info.ConfigNames[c - 1]), 0, 0,
                      EK_BUTTON_PARAM, Chosen(chosen && !s->Reversed), PickConfig);
      if (info.PathFlags[c - 1])
        AddElement(screen, 0.17f, y, 0.3f, y + 0.07f, 2 * c + 1, PtrWord(Text(T_3g_cfg_reve)), 0, 0,
                   EK_BUTTON_PARAM, Chosen(chosen && s->Reversed), PickConfig);
    }
    AddElement(nullptr, 0.4f, -0.7f, 0.95f, -0.63f, 0, PtrWord(Text(T_3a_weth_hdr)), 0, 0, EK_LABEL, nullptr,
               nullptr);
    static char names[4][40];
    for (int l = 0; l < info.LightSchemeCount && l < 4; ++l) {
      const float y = -0.62f + 0.08f * (float)l;
      FormatLightSchemeName(names[l], sizeof names[l], s->Venue, l);
      AddElementLatin(screen, 0.4f, y, 0.95f, y + 0.07f, l, PtrWord(names[l]), 0, 0, EK_BUTTON_PARAM,
                      Chosen(l == s->LightScheme), PickWeather);
    }
  }
  AddBackButton(screen, 0, Finish, Text(T_3a_cancelbt));
  AddGoButton(screen, 1, Finish, Text(T_3a_capitlok), 0);
  return screen;
}

void TrackScreen::HandleEvent(Screen* screen, int kind, void* event) {
  if (HandlePageInput(screen, kind, event) == 13) Finish(screen, 0, 1);
}
