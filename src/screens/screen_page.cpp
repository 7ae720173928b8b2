/*
 * Lists the adapter's display modes and turns clicks on them into mode requests. Create builds the
 * list and opens the page; Update lays out the elements afresh while the page lives, and their
 * callbacks get back a mode index or an F key number. RowMode holds indices into the adapter's
 * mode table, not copies, so a row means something just for the table it was built from. Assigning
 * an F key takes two steps: AssignKey notes the key in AskedKey and asks, then AssignConfirmed
 * reads it.
 */
#include "screens/screen_page.h"

#include <cstdio>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/mouse_clip.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_types.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/world_display.h"

namespace {

const RowLayout kScreenRows = {-0.62f, -0.05f, -0.03f, 0.5f, 0.52f, 0.58f, 0.05f};
const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};

// Null when the current index lies outside the table, so callers test the result before they touch
// the modes.
const AdapterRecord* Adapter() {
  if (AdapterCount <= 0 || CurrentAdapterIndex < 0 || CurrentAdapterIndex >= AdapterCount) return nullptr;
  return &AdapterTable[CurrentAdapterIndex];
}

// Refresh rate and format are left out on purpose of grouping: 800 x 600 in 32 bits at 60 Hz and
// at 75 Hz are one row.
int SameRow(const DisplayModeRecord& a, const DisplayModeRecord& b) {
  return a.width == b.width && a.height == b.height && a.is16Bit == b.is16Bit;
}

const char* FormatName(uint32_t format) {
  switch (format) {
    case FMT_R8G8B8: return "888";
    case FMT_A8R8G8B8: return "A888";
    case FMT_X8R8G8B8: return "X888";
    case FMT_R5G6B5: return "565";
    case FMT_X1R5G5B5: return "X555";
    case FMT_A1R5G5B5: return "A555";
    default: return "unknown";
  }
}

// The window row passes -1 and a mode row its index in the adapter's table. Clicks do nothing
// while a world loads.
void ChooseMode(Screen*, intptr_t, intptr_t index) {
  if (WorldLoading()) return;
  if (index < 0) {
    if (!StartWindowed) SetWindowedMode();
    return;
  }
  // From a window the chosen index must still go through, since asking for it is the way back to
  // full screen.
  if (!StartWindowed && index == ChosenModeIndex) return;
  RequestDisplayMode((int)index);
}

ScreenModeInfo* KeyInfo(int key) {
  switch (key) {
    case 9: return &Config::InfoF9;
    case 10: return &Config::InfoF10;
    case 11: return &Config::InfoF11;
    default: return &Config::InfoF12;
  }
}

// A window matches no key. Unlike SameRow this compares the refresh rate too, so the same size at
// another rate is a different mode.
int IsCurrentMode(const ScreenModeInfo& info) {
  const DisplayModeRecord* m = GetChosenMode();
  return m && !StartWindowed && info.Width == (int)m->width && info.Height == (int)m->height &&
         info.Is16Bit == m->is16Bit && info.Refresh == m->refreshRate;
}

// Takes the mode chosen at the time of the answer, not a copy from when the question was put. The
// cast needs the page itself as the screen.
void AssignConfirmed(Screen* screen, intptr_t, intptr_t) {
  const DisplayModeRecord* m = GetChosenMode();
  if (!m) return;
  *KeyInfo(((ScreenPage*)screen)->AskedKey) = {m->is16Bit, m->refreshRate, (int)m->width, (int)m->height};
}

void AssignKey(Screen* owner, intptr_t, intptr_t key) {
  ScreenPage* p = (ScreenPage*)owner;
  char line[DialogTextSize];
  if (IsCurrentMode(*KeyInfo((int)key))) {
    snprintf(line, sizeof line, Text(T_3a_shxalrdy), (int)key);
    ShowMessage(owner, line);
    return;
  }
  const DisplayModeRecord* m = GetChosenMode();
  char mode[48] = "";
  if (m) snprintf(mode, sizeof mode, "%u x %u", m->width, m->height);
  snprintf(line, sizeof line, Text(T_3a_assxmodx), (int)key, mode);
  // Must be set before the question opens: AssignConfirmed gets no key of its own and reads this
  // one.
  p->AskedKey = (int)key;
  AskQuestion(owner, AssignConfirmed, line, nullptr, 0, 0, 0);
}

void ShowF4(Screen* owner, intptr_t, intptr_t) { ShowMessage(owner, Text(T_3a_shf4togg)); }
void ClipChanged(Screen*, intptr_t, intptr_t) { UpdateMouseClip(); }

}  // namespace

// Keeps the first mode of each size and depth, in table order. Modes 800 x 600 at 60 Hz, the same
// at 75 Hz and 1024 x 768 at 60 Hz, alike in depth, give RowMode 0, 2 and SeveralRates 1.
void ScreenPage::BuildModeList(ScreenPage* p) {
  p->ModeCount = 0;
  p->SeveralRates = 0;
  p->ShownBits = Config::ScreenOptions & 2;
  const AdapterRecord* a = Adapter();
  if (!a || !a->modes) return;
  for (int i = 0; i < a->modeCount && p->ModeCount < MaxRows; ++i) {
    const DisplayModeRecord& m = a->modes[i];
    // With bit 2 clear the list holds 16-bit modes alone.
    if (!m.is16Bit && !(Config::ScreenOptions & 2)) continue;
    int row = -1;
    for (int r = 0; r < p->ModeCount; ++r)
      if (SameRow(a->modes[p->RowMode[r]], m)) row = r;
    if (row >= 0) {
      // One repeated size is enough to give every row of the list rate buttons in Update.
      p->SeveralRates = 1;
      continue;
    }
    p->RowMode[p->ModeCount++] = i;
  }
}

Screen* ScreenPage::Create(Screen* parent) {
  // The parentheses zero the page, so the scroll position and AskedKey start at 0.
  ScreenPage* p = new (std::nothrow) ScreenPage();
  if (!p) return nullptr;
  BuildModeList(p);
  return OpenOptionsPage(&p->Head, parent, Update, HandleEvent);
}

Screen* ScreenPage::Update(Screen* screen) {
  ScreenPage* p = (ScreenPage*)screen;
  // Closing is when the settings are written and the page is freed; the null result tells the
  // caller that the pointer is dead.
  if (!screen->Alive) {
    WriteConfigFile();
    delete p;
    return nullptr;
  }
  // The toggle row below edits the option bit without a callback, so a change is found by
  // comparing it with the bit the list was built for.
  if ((Config::ScreenOptions & 2) != p->ShownBits) BuildModeList(p);
  if (!BeginOptionsPage(screen, Text(T_3a_tit_scrn), &kScreenRows)) return screen;
  const float h = kScreenRows.RowHeight;
  float y = -0.72f;
  AddToggleRow(screen, Text(T_3a_sh32btmd), y, &Config::ScreenOptions, 2, kNoYes, nullptr, nullptr);
  AddToggleRow(screen, Text(T_3a_widescrn), y += h, &Config::ScreenOptions, 4, kNoYes, nullptr, nullptr);
  // Window and full screen keep separate clipping bits, 256 and 512; the row shown is the one for
  // the present state.
  if (StartWindowed)
    AddToggleRow(screen, Text(T_3a_clipwndo), y += h, &Config::ScreenOptions, 256, kNoYes, ClipChanged, nullptr);
  else
    AddToggleRow(screen, Text(T_3a_clipflsc), y += h, &Config::ScreenOptions, 512, kNoYes, ClipChanged, nullptr);
  // The mode list: the window first, then a row per size and depth.
  y += h * 1.5f;
  AddElement(screen, kScreenRows.LabelX0, y, kScreenRows.ValueX1, y + h, -1, PtrWord(Text(T_3a_windotxt)), 0, 0,
             EK_BUTTON_PARAM, StartWindowed ? &TextSelected : &TextUnselected, ChooseMode);
  y += h;
  const AdapterRecord* a = Adapter();
  const float listTop = y;
  const int shown = p->ModeCount < ShownRows ? p->ModeCount : ShownRows;
  // A rebuild can shorten the list under the scroll position. With 20 rows and 17 shown, the first
  // row is at most 3.
  if (p->FirstRow > p->ModeCount - shown) p->FirstRow = p->ModeCount - shown;
  if (p->FirstRow < 0) p->FirstRow = 0;
  for (int r = 0; a && r < shown; ++r, y += h) {
    const int row = p->FirstRow + r;
    const DisplayModeRecord& m = a->modes[p->RowMode[row]];
    const int depth = m.is16Bit ? 16 : 32;
    // The text sits in the page because the element is given a pointer to it. Holding CTRL adds
    // the pixel format.
    if (CtrlHeld)
      snprintf(p->RowText[row], sizeof p->RowText[row], "%u x %u (%d %s - %s)", m.width, m.height, depth,
               Text(T_3h_mode_bit), FormatName(m.format));
    else
      snprintf(p->RowText[row], sizeof p->RowText[row], "%u x %u (%d %s)", m.width, m.height, depth,
               Text(T_3h_mode_bit));
    // A chosen index outside the table counts as mode 0, which keeps the array read in range.
    const int current = !StartWindowed && SameRow(m, a->modes[ChosenModeIndex >= 0 && ChosenModeIndex < a->modeCount
                                                                   ? ChosenModeIndex
                                                                   : 0]);
    if (!p->SeveralRates) {
      AddElementLatin(screen, kScreenRows.LabelX0, y, kScreenRows.ValueX1, y + h, p->RowMode[row],
                      PtrWord(p->RowText[row]), 0, 0, EK_BUTTON_PARAM, current ? &TextSelected : &TextUnselected,
                      ChooseMode);
      continue;
    }
    // A button per refresh rate of this size and depth.
    AddElementLatin(nullptr, kScreenRows.LabelX0, y, kScreenRows.LabelX1, y + h, 0, PtrWord(p->RowText[row]), 0, 0,
                    EK_LABEL, current ? &TextSelected : &TextUnselected, nullptr);
    // Static because the elements still point at these texts after Update returns.
    static char rates[MaxRows][8][12];
    float x = kScreenRows.ValueX0;
    int n = 0;
    // Starts at the row's own mode, as no earlier one matches it, and stops after eight buttons.
    for (int i = p->RowMode[row]; i < a->modeCount && n < 8; ++i) {
      if (!SameRow(a->modes[i], m)) continue;
      if (a->modes[i].refreshRate)
        snprintf(rates[row][n], sizeof rates[row][n], "%d %s", a->modes[i].refreshRate, Text(T_3h_refre_hz));
      else
        snprintf(rates[row][n], sizeof rates[row][n], "%s", p->RowText[row]);
      // The value is the exact mode, so the click picks the rate as well; the label lights up for
      // the size, the button for this one mode.
      AddElementLatin(screen, x, y, x + 0.13f, y + h, i, PtrWord(rates[row][n]), 0, 0, EK_BUTTON_PARAM,
                      !StartWindowed && i == ChosenModeIndex ? &TextSelected : &TextUnselected, ChooseMode);
      x += 0.14f;
      ++n;
    }
  }
  if (p->ModeCount > ShownRows)
    AddScrollList(screen, kScreenRows.LabelX0, kScreenRows.ValueX1 + 0.01f, listTop, kScreenRows.ValueX1 + 0.05f,
                  listTop + h * (float)ShownRows, &p->FirstRow, ShownRows, p->ModeCount);
  // SHIFT + F keys.
  float ky = -0.72f;
  AddElement(nullptr, 0.6f, ky, 1.0f, ky + h, 0, PtrWord(Text(T_3a_keyshpls)), 0, 0, EK_LABEL, &TextUnselected,
             nullptr);
  ky += h;
  AddElement(screen, 0.6f, ky, 0.7f, ky + h, 0, PtrWord(Text(T_3a_keytxtf4)), 0, 0, EK_BUTTON_PARAM, &TextUnselected,
             ShowF4);
  AddElement(nullptr, 0.72f, ky, 1.0f, ky + h, 0, PtrWord(Text(T_3a_windoful)), 0, 0, EK_LABEL, &TextUnselected,
             nullptr);
  static char keyNames[4][16], keyModes[4][48];
  for (int k = 9; k <= 12; ++k) {
    ky += h;
    const ScreenModeInfo& info = *KeyInfo(k);
    snprintf(keyNames[k - 9], sizeof keyNames[0], "F%d", k);
    snprintf(keyModes[k - 9], sizeof keyModes[0], "%d x %d (%d)", info.Width, info.Height, info.Is16Bit ? 16 : 32);
    AddElementLatin(screen, 0.6f, ky, 0.7f, ky + h, k, PtrWord(keyNames[k - 9]), 0, 0, EK_BUTTON_PARAM,
                    &TextUnselected, AssignKey);
    AddElementLatin(nullptr, 0.72f, ky, 1.0f, ky + h, 0, PtrWord(keyModes[k - 9]), 0, 0, EK_LABEL,
                    IsCurrentMode(info) ? &TextSelected : &TextUnselected, nullptr);
  }
  EndOptionsPage();
  return screen;
}

void ScreenPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
