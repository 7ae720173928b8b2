/*
 * Builds two option pages, row by row, again on each Update, with every row tied by address to the
 * setting or colour it edits. The display page opens the interface page as its child. Update also
 * ends a page: once Alive is cleared it saves the settings, frees the page and returns null in
 * place of the screen. Input for both pages goes to HandlePageInput.
 */
#include "screens/display_page.h"

#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

namespace {

const RowLayout kDisplayRows = {-0.62f, -0.05f, -0.03f, 0.5f, 0.52f, 0.58f, 0.05f};
const RowLayout kInterfaceRows = {-0.62f, -0.12f, -0.1f, 0.43f, 0.45f, 0.5f, 0.05f};

// These tables hold the addresses of text slots, not the texts, so they stay right when the slots
// are filled or changed later. The position in a table is the choice it names, and the count
// passed with the table must match its length.
const char** const kSides[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3a_smalleft], &TextSlots[T_3a_smalrght]};
const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};
const char** const kTimes[] = {&TextSlots[T_3a_relaybrk], &TextSlots[T_3a_absolbrk]};
const char** const kCheckpoint[] = {&TextSlots[T_3a_oht_none], &TextSlots[T_3a_oht_splt]};

void OpenInterface(Screen* owner, intptr_t, intptr_t) { Screen::SetChild(owner, InterfacePage::Create(owner)); }
// Runs from the opacity sliders, because the alphas are worked out from the opacities and would
// otherwise keep their old values.
void Alphas(Screen*, intptr_t, intptr_t) { ComputeInterfaceAlphas(); }
// Gives the two sample buttons something to call, so pressing them has no effect.
void Nothing(Screen*, intptr_t, intptr_t) {}
void CloseOwner(Screen* owner, intptr_t, intptr_t) { Screen::Close(owner); }

}  // namespace

Screen* DisplayPage::Create(Screen* parent) {
  DisplayPage* p = new (std::nothrow) DisplayPage();
  // Only Head is handed out, and Update casts it back to the whole page, so Head must remain the
  // first member. A failed allocation gives null instead of an exception.
  return p ? OpenOptionsPage(&p->Head, parent, Update, HandleEvent) : nullptr;
}

Screen* DisplayPage::Update(Screen* screen) {
  if (!screen->Alive) {
    // The file is written once, as the page closes, and not after each change. It has to happen on
    // this path, as the page is gone afterwards.
    WriteConfigFile();
    delete (DisplayPage*)screen;
    return nullptr;
  }
  // When the page is not to be built in this pass it stays open, and EndOptionsPage is skipped
  // along with the rows.
  if (!BeginOptionsPage(screen, Text(T_3a_tit_disp), &kDisplayRows)) return screen;
  const float h = kDisplayRows.RowHeight;
  float y = -0.72f;
  AddChoiceRow(screen, Text(T_3a_fps_disp), y, &Config::ShowFPS, 3, kSides, nullptr, nullptr, 0);
  // From here on y moves down inside the call, before the row is placed, so a row can be added or
  // taken out without renumbering the others.
  AddChoiceRow(screen, Text(T_3a_smallmap), y += h, &Config::ShowMap, 3, kSides, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3b_virtuals), y += h, &Config::StartLights, 3, kSides, nullptr, nullptr, 0);
  AddCycleRow(screen, Text(T_3a_digispdo), y += h, &Config::DigitalSpeedo, 2, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_showpeds), y += h, &Config::VirtualPedals, 2, kNoYes, nullptr, nullptr);
  // Toggle rows change one bit of a shared word. The list, results and time rows use 4096, 2048
  // and 8192 of ScreenOptions and leave its other bits to their owners.
  AddToggleRow(screen, Text(T_3a_pos_list), y += h, &Config::ScreenOptions, 4096, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_dropshad), y += h, &Config::AllowDrop, 2, kNoYes, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_msgtsize), y += h, &Config::MsgTextSize, 0.03f, 0.06f, nullptr, nullptr);
  AddToggleRow(screen, Text(T_3a_dispresu), y += h, &Config::ScreenOptions, 2048, kNoYes, nullptr, nullptr);
  AddToggleRow(screen, Text(T_3a_timedisp), y += h, &Config::ScreenOptions, 8192, kTimes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_chptexto), y += h, &Config::CheckpointText, 2, kCheckpoint, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_shiftind), y += h, &Config::ShiftIndicator, 2, kNoYes, nullptr, nullptr);
  // Half a row of space separates the switches from the colours.
  y += h / 2;
  struct {
    TextId Label;
    Colour4* Colour;
    // The upper limit given to the picker: 255 for needle and text colours, 128 for the
    // dashboards' own colours.
    int Max;
  } const colours[] = {{T_3a_clndlcol, &Config::ClockNeedle, 255}, {T_3a_cltxtcol, &Config::ClockText, 255},
                       {T_3a_cttxtcol, &Config::SplitText, 255},   {T_3h_caw_dcol, &Config::CAWDash, 128},
                       // The CAQ car's colour is kept under "HMD Dash" and the HMD car's under "CAQ Dash".
                       {T_3h_caq_dcol, &Config::HMDDash, 128},     {T_3h_hmd_dcol, &Config::CAQDash, 128}};
  for (const auto& c : colours) {
    AddColourPickerRow(screen, Text(c.Label), y += h, c.Colour, 0, c.Max, nullptr, nullptr);
    // A picker takes two row heights, one stepped before it and one after, so the next one does
    // not overlap it.
    y += h;
  }
  AddGoButton(screen, 0, OpenInterface, Text(T_3g_interfac), 0);
  EndOptionsPage();
  return screen;
}

void DisplayPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }

Screen* InterfacePage::Create(Screen* parent) {
  InterfacePage* p = new (std::nothrow) InterfacePage();
  return p ? OpenOptionsPage(&p->Head, parent, Update, HandleEvent) : nullptr;
}

Screen* InterfacePage::Update(Screen* screen) {
  if (!screen->Alive) {
    // The interface colours have a save of their own beside the config file, and both must run
    // before the page is freed.
    SaveInterfaceColours();
    WriteConfigFile();
    delete (InterfacePage*)screen;
    return nullptr;
  }
  if (!BeginOptionsPage(screen, Text(T_3g_interfac), &kInterfaceRows)) return screen;
  const float h = kInterfaceRows.RowHeight;
  float y = -0.74f;
  // This page's labels are English whatever the language.
  AddFloatSliderRow(screen, "Big button opacity %.2f", y, &BigOpacity, 0, 1, nullptr, Alphas);
  struct {
    const char* Label;
    Colour4* Colour;
  } const rows[] = {{"Big button colour", &BigCol},   {"Big button text", &BigText},
                    {"Button colour", &ButtonCol},     {"Text unselected", &TextUnselected},
                    {"Text selected", &TextSelected},  {"Text unavailable", &TextUnavailable},
                    {"Text string", &TextString},      {"Title colour", &TitleGrey},
                    {"Button green", &ButtonGreen},    {"Button red", &ButtonRed},
                    {"Button alternate", &ButtonAlt}};
  // The count must match the rows above. At 3 the opacity slider goes in after "Button colour" and
  // before "Text unselected", so moving rows means moving this number too.
  for (int i = 0; i < 11; ++i) {
    if (i == 3) AddFloatSliderRow(screen, "Button opacity %.2f", y += h, &ButtonOpacity, 0, 1, nullptr, Alphas);
    AddColourPickerRow(screen, rows[i].Label, y += h, rows[i].Colour, 0, 255, nullptr, nullptr);
    // With the step before it each picker takes 2.1 row heights, slightly looser than on the
    // display page.
    y += h * 1.1f;
  }
  y += h * 2;
  // Two sample buttons show the edited colours at work. They point at the live TextUnselected and
  // BigText, so a change shows without leaving the page.
  AddElementLatin(screen, -0.62f, y, -0.3f, y + 0.08f, 0, PtrWord("Test button"), 0, 0, EK_BUTTON_PARAM,
                  &TextUnselected, Nothing);
  AddElementLatin(screen, -0.25f, y, 0.1f, y + 0.08f, 0, PtrWord("Big button"), 0, 0, EK_BUTTON_PARAM, &BigText,
                  Nothing);
  AddBackButton(screen, 0, CloseOwner, nullptr);
  EndOptionsPage();
  return screen;
}

void InterfacePage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
