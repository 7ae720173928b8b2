// The setup screen's elements, drawn afresh every frame while no session
// runs and no child is open.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frame/config_keys.h"
#include "net/connection.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/race.h"
#include "screens/setup_requests.h"
#include "screens/setup_screen.h"
#include "screens/track_screen.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/track_table.h"
#include "world/world.h"

namespace {

const char Left[] = "<", Right[] = ">", Minus[] = "-";
// The column of the player, the car and the track, right of the lists.
const float ColumnX = 0.2f;

// No owner and no callback make it plain text. The element keeps the pointer until it is drawn, so
// formatted texts live in the screen's own buffers, not on the stack.
void Label(float x0, float y0, float x1, float y1, const char* text, const Colour4* colour = nullptr) {
  AddElement(nullptr, x0, y0, x1, y1, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}
void LabelLatin(float x0, float y0, float x1, float y1, const char* text, const Colour4* colour = nullptr) {
  AddElementLatin(nullptr, x0, y0, x1, y1, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}
void Button(Screen* owner, float x0, float y0, float x1, float y1, const char* text, intptr_t value,
            ElementCallback callback, const Colour4* colour = &TextUnselected) {
  AddElement(owner, x0, y0, x1, y1, value, PtrWord(text), 0, 0, EK_BUTTON, colour, callback);
}

// Looks at the low two bits: 2 and 6 count as a right press, 3 does not.
int RightButton(intptr_t press) { return (press & 3) == 2; }

// A step that would leave 0..4 is dropped, so pressing ">" at 4 changes nothing.
void OnSkill(Screen*, intptr_t, intptr_t value) {
  const int next = Config::SkillLevel + (int)value;
  if (next >= 0 && next <= 4) Config::SkillLevel = next;
}
// The value is the direction, -1 or 1; a right press passes 10 in place of 1 as the second
// argument.
void OnQualifying(Screen*, intptr_t press, intptr_t value) { RequestQualifying((int)value, RightButton(press) ? 10 : 1); }
void OnRaceLength(Screen*, intptr_t press, intptr_t value) { RequestRaceLength((int)value, RightButton(press) ? 10 : 1); }
void OnWind(Screen*, intptr_t, intptr_t value) { RequestWind((int)value); }
void OnRemove(Screen*, intptr_t, intptr_t value) { RequestRemovePlayer((int)value); }
void OnSelect(Screen*, intptr_t, intptr_t value) {
  if (!CurrentRace) return;
  CurrentRace->SelectedPlayer = (int)value;
  CurrentRace->SelectionRefresh = 4000;
}
void OnAddAI(Screen*, intptr_t, intptr_t) { RequestAddAI(); }
// Chooses by the same HasLocalHuman test that DrawRaceButtons uses for the button's text; change
// both together or the text and the action part ways.
void OnJoin(Screen*, intptr_t, intptr_t) {
  if (CurrentRace && CurrentRace->HasLocalHuman()) RequestSwapPosition();
  else RequestJoinRace();
}
void OnReady(Screen*, intptr_t, intptr_t value) { RequestReady((int)value); }

// The mask keeps an odd kind inside the four words.
const char* KindWord(int kind) {
  static const TextId words[4] = {T_3a_ptp_locl, T_3a_ptp_remt, T_3a_ptp_lcai, T_3a_ptp_rmai};
  return Text(words[kind & 3]);
}

// Tests the Driving flag of the configuration's path; without a world or a path it is 0, which
// hides the button that adds a computer driver.
int PathHasTimedBit(const World* world) {
  return world && world->ConfigPath && (world->ConfigPath->Flags & TrackPath::Driving);
}

// The lines stack upwards from 0.68, and each one shown moves the next up by 0.08. With lighting
// and configuration but not reversed, they stand at 0.68 and 0.60 and the track name at 0.52, so a
// missing line leaves no gap.
void DrawTrackColumn(SetupScreen* s) {
  const World* world = CurrentWorld;
  if (!world) {
    Label(ColumnX, 0.68f, 1, 0.76f, Text(T_3a_no_track));
  } else {
    float y = 0.68f;
    // A single light scheme gets no line, and the name waits until loading is over.
    if (world->LightSchemeCount >= 2 && !world->IsLoading()) {
      FormatLightSchemeName(s->LightingText, sizeof s->LightingText, GetTrackIndex(Config::MapName),
                            world->LightSchemeIndex);
      LabelLatin(ColumnX, y, 1, y + 0.08f, s->LightingText);
      y -= 0.08f;
    }
    if (world->Reversed) {
      snprintf(s->ReversedText, sizeof s->ReversedText, "[%s]", Text(T_3a_reversed));
      Label(ColumnX, y, 1, y + 0.08f, s->ReversedText);
      y -= 0.08f;
    }
    if (world->ConfigCount > 0 && !world->IsLoading()) {
      snprintf(s->ConfigText, sizeof s->ConfigText, "%s", world->GetConfigName());
      LabelLatin(ColumnX, y, 1, y + 0.08f, s->ConfigText);
      y -= 0.08f;
    }
    snprintf(s->TrackText, sizeof s->TrackText, "%s", Config::MapName);
    LabelLatin(ColumnX, y, 1, y + 0.08f, s->TrackText);
  }
  // The button is drawn even without a world; loading changes just its text.
  const char* track = Text(T_3a_trackbtn);
  if (world && world->IsLoading()) track = Text(T_3a_load_brk);
  AddElement(&s->Head, ColumnX, 0.76f, ColumnX + 0.3f, 0.82f, 3, PtrWord(track), 0, 0, EK_BUTTON_PARAM, &BigText,
             SetupScreen::OnButton);
}

void DrawStartGrid(SetupScreen* s, const Race& race) {
  Label(-0.95f, -0.33f, -0.45f, -0.27f, Text(T_3a_starthdr), &TitleGrey);
  // Up to 16 drivers get rows of 0.06, which fill 0.96. From 17 on that height is shared out: 20
  // drivers get 0.048 each.
  const float row = race.SlotCount >= 17 ? 0.96f / (float)race.SlotCount : 0.06f;
  for (int i = 0; i < race.SlotCount; ++i) {
    const float y = -0.27f + row * (float)i;
    const PlayerInfo& p = race.Slots[i].Info;
    const int selected = i == race.SelectedPlayer;
    const Colour4* colour = selected ? &TextSelected : &TextUnselected;
    // The slot index goes with both the minus and the name, so OnRemove and OnSelect act on this
    // row.
    Button(&s->Head, -0.95f, y, -0.9f, y + row, Minus, i, OnRemove, colour);
    Label(-0.9f, y, -0.75f, y + row, KindWord(p.Kind), selected ? nullptr : &TextPalette.LightGrey);
    AddElement(&s->Head, -0.75f, y, -0.45f, y + row, i, PtrWord(p.Name), 0, 0, EK_BUTTON, colour, OnSelect);
  }
}

void DrawRaceButtons(SetupScreen* s, const Race& race) {
  static const TextId skill[5] = {T_3a_rsk_noob, T_3a_rsk_lrnr, T_3a_rsk_okok, T_3a_rsk_quik, T_3a_rsk_prof};
  if (!HotLapFlag) {
    Label(-0.95f, -0.75f, -0.45f, -0.69f, Text(T_3a_skillhdr), &TitleGrey);
    // Clamped for the text lookup alone; the setting itself is not changed here.
    const int level = Config::SkillLevel < 0 ? 0 : Config::SkillLevel > 4 ? 4 : Config::SkillLevel;
    Button(&s->Head, -0.95f, -0.69f, -0.89f, -0.63f, Left, -1, OnSkill);
    Label(-0.89f, -0.69f, -0.51f, -0.63f, Text(skill[level]));
    Button(&s->Head, -0.51f, -0.69f, -0.45f, -0.63f, Right, 1, OnSkill);
  }
  Label(-0.95f, -0.57f, -0.45f, -0.51f, Text(T_3a_race_hdr), &TitleGrey);
  float y = -0.51f;
  // When this button is left out y stays put, and the join button takes its place.
  if (!HotLapFlag && PathHasTimedBit(CurrentWorld)) {
    Button(&s->Head, -0.95f, y, -0.45f, y + 0.06f, Text(T_3a_addaidrv), 0, OnAddAI);
    y += 0.06f;
  }
  // The selected index is checked against the slots before it is used, since it may point at no
  // driver.
  const int selectedLocal = race.SelectedPlayer >= 0 && race.SelectedPlayer < race.SlotCount &&
                            race.Slots[race.SelectedPlayer].Info.Kind == PlayerInfo::LocalHuman;
  // Swapping needs another driver's slot to be selected, so the button goes away when the
  // selection is the local player, and also during a session.
  if (!selectedLocal && !race.SessionState) {
    const int swap = race.HasLocalHuman();
    Button(&s->Head, -0.95f, y, -0.45f, y + 0.06f, Text(swap ? T_3a_swap_pos : T_3a_joinrace), 0, OnJoin,
           swap ? &TextUnselected : &TextSelected);
    // A first choice for the Enter key; DrawMainButton runs later and replaces it when it offers
    // ready, go or cancel.
    if (!swap) s->EnterAction = 1;
  }
}

// The tests run from the most basic obstacle down, and the first that holds shows its notice and
// ends the call. The null test must stay first because the next ones read the world.
void DrawMainButton(SetupScreen* s, const Race& race) {
  const World* world = CurrentWorld;
  const int ownReady = Connections[OwnConnIndex].Ready;
  if (!world) {
    Label(0.75f, 0.83f, 1, 1, Text(T_3a_no_track));
    return;
  }
  if (world->IsLoading()) {
    LabelLatin(0.4f, 0.83f, 1, 1, world->ProgressText);
    return;
  }
  if (race.SlotCount <= 0) {
    Label(0.75f, 0.83f, 1, 1, Text(T_3a_nodriver));
    return;
  }
  if (!GameReady) {
    Label(0.75f, 0.83f, 1, 1, Text(T_3a_carerror));
    return;
  }
  if (race.SessionState) {
    Label(0.65f, 0.83f, 1, 1, Text(T_3a_raceinpr));
    return;
  }
  FormatRaceLengthText(s->RaceLengthText, sizeof s->RaceLengthText, HostRaceLength);
  snprintf(s->WindText, sizeof s->WindText, "%s", FormatWindText(HostWind));
  Label(0.4f, 0.83f, 0.6f, 0.915f, s->RaceLengthText);
  Label(0.4f, 0.915f, 0.6f, 1, s->WindText);
  // Worked out once so that the qualifying text and its arrows, drawn further down, appear under
  // the same conditions.
  const int showQualifying = HostRaceLength != 0 && world->InfoPath && !race.TimedRouteActive;
  if (showQualifying) {
    FormatQualifyText(s->QualifyText, sizeof s->QualifyText, HostQualifyMinutes);
    Label(-0.05f, 0.915f, 0.15f, 1, s->QualifyText);
  }
  // Once ready, the settings are still shown but without arrows, and the button sends 0 to take
  // readiness back.
  if (ownReady) {
    AddElement(&s->Head, 0.65f, 0.83f, 1, 1, 0, PtrWord(Text(T_3a_cancelbt)), 0, 0, EK_COLOURED_BUTTON, &ButtonRed,
               OnReady);
    s->EnterAction = 3;
    return;
  }
  // A guest or a hot lapper gets a ready button and no arrows. The own connection is not ready at
  // this point, so green tells that somebody else is.
  if (HotLapFlag || (OnlineMode == ONLINE_GUEST)) {
    int anyReady = 0;
    for (int i = 0; i < ConnectionCount; ++i) anyReady |= Connections[i].Ready;
    AddElement(&s->Head, 0.65f, 0.83f, 1, 1, 1, PtrWord(Text(T_3a_readybtn)), 0, 0, EK_COLOURED_BUTTON,
               anyReady ? &ButtonGreen : &ButtonCol, OnReady);
    s->EnterAction = 2;
    return;
  }
  // What remains is a race that this player may set: each arrow sends -1 or 1 to its callback.
  Button(&s->Head, 0.3f, 0.83f, 0.4f, 0.915f, Left, -1, OnRaceLength);
  Button(&s->Head, 0.6f, 0.83f, 0.7f, 0.915f, Right, 1, OnRaceLength);
  Button(&s->Head, 0.3f, 0.915f, 0.4f, 1, Left, -1, OnWind);
  Button(&s->Head, 0.6f, 0.915f, 0.7f, 1, Right, 1, OnWind);
  if (showQualifying) {
    Button(&s->Head, -0.15f, 0.915f, -0.05f, 1, Left, -1, OnQualifying);
    Button(&s->Head, 0.15f, 0.915f, 0.25f, 1, Right, 1, OnQualifying);
  }
  // With no configuration there is no go button, and EnterAction keeps what DrawRaceButtons left
  // in it.
  if (world->ConfigCount != 0) {
    AddGoButton(&s->Head, 1, OnReady, Text(T_3a_capitlgo), 0);
    s->EnterAction = 2;
  }
}

void DrawClock(SetupScreen* s) {
  // Both clocks come from one reading, so they cannot fall on two sides of a minute.
  const time_t now = time(nullptr);
  struct tm local {}, utc {};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  strftime(s->ClockTexts[0], sizeof s->ClockTexts[0], "%H:%M", &local);
  strftime(s->ClockTexts[1], sizeof s->ClockTexts[1], "%H:%M", &utc);
  const float x = OnlineMode ? -0.6f : -0.7f;
  Label(x, 0.83f, x + 0.12f, 0.89f, Text(T_3a_localsml), &TextPalette.LightGrey);
  LabelLatin(x + 0.12f, 0.83f, x + 0.27f, 0.89f, s->ClockTexts[0]);
  Label(x, 0.89f, x + 0.12f, 0.95f, "UTC", &TextPalette.LightGrey);
  LabelLatin(x + 0.12f, 0.89f, x + 0.27f, 0.95f, s->ClockTexts[1]);
}

}  // namespace

// Order matters for the Enter key: EnterAction is cleared first, DrawRaceButtons may set joining,
// and DrawMainButton comes last so that its choice wins. Without a race nothing is drawn and
// EnterAction keeps its old value.
void DrawSetupScreen(SetupScreen* s) {
  const Race* race = CurrentRace;
  if (!race) return;
  s->EnterAction = 0;
  AddTitleBar(Text(HotLapFlag ? T_3a_tit_hotl : T_3a_tit_sply), 0, 0.0f, 0);
  Label(ColumnX, -0.93f, 1, -0.85f, Connections[OwnConnIndex].Name);
  // Readiness takes away the player, garage and back buttons, while the track button stays.
  const int ownReady = Connections[OwnConnIndex].Ready;
  if (!ownReady)
    AddElement(&s->Head, ColumnX, -0.85f, ColumnX + 0.3f, -0.79f, 4, PtrWord(Text(T_3a_playrbtn)), 0, 0,
               EK_BUTTON_PARAM, &BigText, SetupScreen::OnButton);
  if (s->PreviewCarName[0]) LabelLatin(ColumnX, -0.175f, 1, -0.095f, LongCarName(s->PreviewCarName));
  if (!ownReady && !s->OpenedOnline)
    AddElement(&s->Head, ColumnX, -0.095f, ColumnX + 0.3f, -0.035f, 2, PtrWord(Text(T_3a_garagbtn)), 0, 0,
               EK_BUTTON_PARAM, &BigText, SetupScreen::OnButton);
  DrawTrackColumn(s);
  DrawRaceButtons(s, *race);
  DrawStartGrid(s, *race);
  DrawClock(s);
  if (!ownReady) AddBackButton(&s->Head, 0, SetupScreen::OnButton, Text(T_3a_backbutt));
  DrawMainButton(s, *race);
}
