/*
 * Lets the player pick a venue, configuration, direction and light scheme, and starts the loading
 * of the chosen track. Picks stay in the screen's own fields until Finish calls Apply, which
 * writes them to Config and then either reconfigures the loaded world or loads another, so leaving
 * by the back button changes nothing. Selecting a venue fills the shared maps and picture that
 * Update draws; they belong to one open screen at a time and are released when it closes.
 */
#include "screens/track_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/shared_textures.h"
#include "screens/intro_screen.h"
#include "screens/screen_pictures.h"
#include "screens/menu_keys.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/panels.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/track_map.h"
#include "world/track_table.h"
#include "world/world.h"

static const char* const TimeWords[8] = {"Dawn", "Sunrise", "Morning", "Day", "Afternoon", "Sunset", "Dusk", "Night"};
static const char* const SkyWords[3] = {"Clear", "Cloudy", "Overcast"};

void FormatLightSchemeName(char* out, int size, int row, int index) {
  if (size > 0) out[0] = 0;
  if (row < 0 || row >= TrackInfoCount || index < 0 || index >= TrackTable[row].LightSchemeCount) return;
  // The mask and the remainder fold the table values into the word lists: time 11 becomes 3,
  // "Day", and sky 4 becomes 1, "Cloudy".
  const int time = TrackTable[row].TimeOfDay[index] & 7, sky = TrackTable[row].Sky[index] % 3;
  if (!strcmp(Text(T_tx_noun_adj), "na")) snprintf(out, size, "%s %s", TimeWords[time], SkyWords[sky]);
  else snprintf(out, size, "%s %s", SkyWords[sky], TimeWords[time]);
}

// The old world is deleted before the new one starts, so pointers into it are invalid after this
// call. A result of 1 means that loading has begun; StepWorldLoad has to carry it on. A name not
// in the track table is still tried, with an empty code.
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

// The maps of the chosen venue's configurations (one track screen at a time)
// and the bounds of them all, metres.
static TrackMap Maps[8];
static float MapBounds[4];  // min x, min y, max x, max y
// The chosen venue's picture "x_<code>.jpg", null without one.
static Material* VenuePicture = nullptr;

// Everything of the previous venue is released before the row is checked, so a row out of range
// leaves no maps and no picture.
static void LoadVenueMaps(int row) {
  for (TrackMap& m : Maps) m.Clear();
  ReleasePicture(&VenuePicture);
  if (row >= 0 && row < TrackInfoCount && SharedGraphicsAvailable()) {
    char picture[32];
    snprintf(picture, sizeof picture, "x_%s.jpg", TrackTable[row].Code);
    VenuePicture = LoadPicture(picture);
  }
  // The bounds start inside out. If no map loads, the minimum stays above the maximum, which
  // DrawMaps takes as nothing to draw.
  MapBounds[0] = MapBounds[1] = 1e30f;
  MapBounds[2] = MapBounds[3] = -1e30f;
  if (row < 0 || row >= TrackInfoCount) return;
  const TrackInfo& info = TrackTable[row];
  for (int c = 0; c < info.ConfigCount && c < 8; ++c) {
    if (!info.PathFlags[c]) continue;
    char path[64];
    // Map files count configurations from 1 and the array from 0, so Maps[2] holds configuration
    // 3.
    TrackMapPath(path, sizeof path, info.Code, c + 1);
    if (!LoadTrackMap(path, &Maps[c])) continue;
    for (int i = 0; i < Maps[c].NodeCount; ++i) {
      const float x = Maps[c].Points[2 * i], y = Maps[c].Points[2 * i + 1];
      if (x < MapBounds[0]) MapBounds[0] = x;
      if (y < MapBounds[1]) MapBounds[1] = y;
      if (x > MapBounds[2]) MapBounds[2] = x;
      if (y > MapBounds[3]) MapBounds[3] = y;
    }
  }
}

float TrackScreenMapLength(int config) { return config >= 1 && config <= 8 ? Maps[config - 1].Length : 0.0f; }

// Every map as a ribbon 20 m either side of its nodes, fitted into the
// rectangle; the chosen one last, highlighted, with an arrow at its first
// node in the driving direction.
static void DrawMaps(int chosen, int reversed, float x0, float y0, float x1, float y1) {
  if (MapBounds[2] < MapBounds[0]) return;
  const float aspect = DisplayWidth > 0 ? (float)DisplayHeight / (float)DisplayWidth : 0.75f;
  // The extra 80 m leave 40 m around the outermost nodes, of which the ribbon takes 20.
  const float spanX = MapBounds[2] - MapBounds[0] + 80.0f, spanY = MapBounds[3] - MapBounds[1] + 80.0f;
  // The tighter direction sets the scale. For spans of 1000 m in a rectangle 0.55 by 0.85 on a
  // 1600 by 900 display, aspect is 0.5625; the width allows 0.00098 and the height 0.00085, so the
  // height decides and scaleX becomes 0.00048. Using one scale for both axes would stretch the map
  // sideways.
  const float scaleY = std::fmin((x1 - x0) / (spanX * aspect), (y1 - y0) / spanY);
  const float scaleX = scaleY * aspect;
  const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
  const float mx = 0.5f * (MapBounds[0] + MapBounds[2]), my = 0.5f * (MapBounds[1] + MapBounds[3]);
  auto sx = [&](float x) { return cx + (x - mx) * scaleX; };
  auto sy = [&](float y) { return cy - (y - my) * scaleY; };
  for (int pass = 0; pass < 2; ++pass)
    for (int c = 0; c < 8; ++c) {
      const TrackMap& m = Maps[c];
      // Pass 0 skips the chosen map and pass 1 takes it alone, so no other ribbon covers it where
      // they cross.
      if (!m.NodeCount || (c + 1 == chosen) != (pass == 1)) continue;
      const uint32_t colour = pass ? 0xFFFFFF80u : 0xFF606060u;
      for (int i = 0; i < m.NodeCount; ++i) {
        const int j = (i + 1) % m.NodeCount;
        const float* a = &m.Points[2 * i];
        const float* b = &m.Points[2 * j];
        const float* da = &m.Directions[2 * i];
        const float* db = &m.Directions[2 * j];
        // The offsets run at right angles to the direction: for (0, 1) the corners lie 20 m to
        // either side in x. The 20 m hold for directions of length 1.
        const float x[4] = {sx(a[0] - da[1] * 20), sx(b[0] - db[1] * 20), sx(b[0] + db[1] * 20), sx(a[0] + da[1] * 20)};
        const float y[4] = {sy(a[1] + da[0] * 20), sy(b[1] + db[0] * 20), sy(b[1] - db[0] * 20), sy(a[1] - da[0] * 20)};
        QueueFilledQuad(x, y, colour);
      }
      if (!pass) continue;
      const float dir = reversed ? -1.0f : 1.0f;
      const float px = m.Points[0], py = m.Points[1], dx = m.Directions[0] * dir, dy = m.Directions[1] * dir;
      // The corners are the tip 120 m ahead, a point 60 m to one side, the node itself and a point
      // 60 m to the other side. The node lies on the line between the side points, so the quad
      // shows as a triangle. Reversing negates the direction and turns the tip round.
      const float x[4] = {sx(px + dx * 120), sx(px - dy * 60), sx(px), sx(px + dy * 60)};
      const float y[4] = {sy(py + dy * 120), sy(py + dx * 60), sy(py), sy(py - dx * 60)};
      QueueFilledQuad(x, y, 0xFFFF4040u);
    }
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
  // A map name that is not in the table falls back to the first venue on the screen; Config keeps
  // the old name until Apply.
  if (s->Venue < 0) {
    SelectVenue(s, 0);
    return;
  }
  LoadVenueMaps(s->Venue);
  s->ConfigIndex = Config::ConfigIndex;
  s->Reversed = Config::Flip;
  s->LightScheme = Config::Lighting;
}

void TrackScreen::SelectVenue(TrackScreen* s, int index) {
  // Picking the venue already shown returns early and so keeps the configuration, direction and
  // light scheme chosen for it.
  if (index < 0 || index >= TrackInfoCount || index == s->Venue) return;
  s->Venue = index;
  LoadVenueMaps(index);
  s->ConfigIndex = index == TrackInfoCount - 1 ? 3 : 1;
  s->Reversed = 0;
  s->LightScheme = 0;
}

void TrackScreen::Apply(TrackScreen* s) {
  if (s->Venue < 0) return;
  const TrackInfo& info = TrackTable[s->Venue];
  // Has to be worked out before MapName is overwritten below, or the names would match for any
  // venue.
  const int sameVenue = CurrentWorld && !strcmp(Config::MapName, info.Name) && !CurrentWorld->LoadFailed;
  snprintf(Config::MapName, sizeof Config::MapName, "%s", info.Name);
  Config::ConfigIndex = s->ConfigIndex;
  // A configuration without path flags is driven forwards only; Update offers no reverse button
  // for it either.
  Config::Flip = info.PathFlags[s->ConfigIndex - 1] ? s->Reversed : 0;
  Config::Lighting = s->LightScheme;
  // A finished world of the same venue just changes its options. One that is still loading is
  // replaced by a new load with the new options.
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
  // Undoes the numbering used in Update, twice the configuration plus 1 for reversed: 7 gives
  // configuration 3, reversed.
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
    for (TrackMap& m : Maps) m.Clear();
    ReleasePicture(&VenuePicture);
    free(s);
    return nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  // A load under way goes on while this screen is open. CurrentWorld is tested after the step,
  // which may have removed it.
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
    // The elements receive the addresses of these texts, so the buffers are static to outlast the
    // call, with one for each row.
    static char names[4][40];
    for (int l = 0; l < info.LightSchemeCount && l < 4; ++l) {
      const float y = -0.62f + 0.08f * (float)l;
      FormatLightSchemeName(names[l], sizeof names[l], s->Venue, l);
      AddElementLatin(screen, 0.4f, y, 0.95f, y + 0.07f, l, PtrWord(names[l]), 0, 0, EK_BUTTON_PARAM,
                      Chosen(l == s->LightScheme), PickWeather);
    }
  }
  if (s->Venue >= 0) {
    const float aspect = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 1.333f;
    // The height is scaled by the display's shape to make the picture square in pixels: at 1600 by
    // 900 it is 0.45 * 1.78 = 0.8.
    DrawPictureRect(VenuePicture, -0.3f, 0.05f, 0.15f, 0.05f + 0.45f * aspect, 0, 0, 1, 1, 0xFFFFFFFFu);
    DrawMaps(s->ConfigIndex, s->Reversed, 0.4f, -0.25f, 0.95f, 0.6f);
    static char length[48];
    const TrackInfo& info = TrackTable[s->Venue];
    // The index may come straight from the settings, so it is checked before it reaches the name
    // table.
    const char* name = s->ConfigIndex >= 1 && s->ConfigIndex <= info.ConfigCount ? info.ConfigNames[s->ConfigIndex - 1] : "";
    snprintf(length, sizeof length, Text(T_3g_x_x_km__), name, TrackScreenMapLength(s->ConfigIndex) * 0.001f);
    AddElementLatin(nullptr, 0.4f, 0.62f, 0.95f, 0.69f, 0, PtrWord(length), 0, 0, EK_LABEL, nullptr, nullptr);
  }
  AddBackButton(screen, 0, Finish, Text(T_3a_cancelbt));
  AddGoButton(screen, 1, Finish, Text(T_3a_capitlok), 0);
  return screen;
}

void TrackScreen::HandleEvent(Screen* screen, int kind, void* event) {
  if (HandlePageInput(screen, kind, event) == 13) Finish(screen, 0, 1);
}
