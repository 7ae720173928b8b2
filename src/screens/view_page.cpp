/*
 * Builds the options page for the driver's view: field of view, head movement, the settings of the
 * current view kind and the look controls. Create fixes the view kind once, and in each frame
 * Update lays out the matching rows from top to bottom, passing the running y through the helper
 * functions. The rows are given the addresses of the Config and CustomView values they change, so
 * there is no separate step to accept them; the configuration file is written when the page
 * closes.
 */
#include "screens/view_page.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "graphics/d3d_device.h"
#include "race/game_session.h"
#include "physics/car.h"
#include "screens/custom_views.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

namespace {

// Passed to BeginOptionsPage and also used for the row step and the edges of the section title,
// which keeps both in line with the rows.
const RowLayout kViewRows = {-0.62f, -0.05f, -0.03f, 0.5f, 0.52f, 0.58f, 0.05f};

// The tables hold the addresses of text slots, not the texts, so a slot filled after start-up
// still shows its current words.
const char** const kDriverView[] = {&TextSlots[T_3a_vw_incar], &TextSlots[T_3b_vw_custm]};
const char** const kLook[] = {&TextSlots[T_3a_lookaxis], &TextSlots[T_3a_lookstee], &TextSlots[T_3a_lookms_x],
                              &TextSlots[T_3a_lookmsxy]};
const char** const kButtonLook[] = {&TextSlots[T_3g_l_smooth], &TextSlots[T_3g_l_instan]};
const char** const kOffVirtual[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3a_smalvrtl]};
const char** const kModes[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3a_smalreal], &TextSlots[T_3a_smalvrtl],
                               &TextSlots[T_3a_smallall]};
const char** const kDriverWheel[] = {&TextSlots[T_3a_ishwdywy], &TextSlots[T_3a_ishwdnwy], &TextSlots[T_3a_ishwdnwn]};

const char** const kDraw[] = {&TextSlots[T_3b_cvsnthng], &TextSlots[T_3b_cvswheel], &TextSlots[T_3g_cvsdbody]};
const char** const kNoYes[] = {&TextSlots[T_3a_small_no], &TextSlots[T_3a_smallyes]};

void FieldOfView(Screen*, intptr_t, intptr_t) { UpdateFieldOfView(); }

// The look value never above the main one: a main value lowers it, a look
// value raises the main one.
void DrawMainChanged(Screen*, intptr_t, intptr_t) {
  // With both values at 2, lowering the main one to 1 takes the look value to 1 as well.
  if (CustomView.DrawLook >= CustomView.DrawMain) CustomView.DrawLook = CustomView.DrawMain;
}
void DrawLookChanged(Screen*, intptr_t, intptr_t) {
  // With the main value at 1, raising the look value to 2 takes the main one to 2.
  if (CustomView.DrawLook > CustomView.DrawMain) CustomView.DrawMain = CustomView.DrawLook;
}

// The driver's eye offset on the car's side.
float EyeOffset() {
  const Car* car = TheSession ? TheSession->ViewedCar : nullptr;
  if (!car) return 0.0f;
  // The seat's x changes sign for left-hand drive, so 0.35 becomes -0.35. Without a session or a
  // viewed car the offset is 0, the centre.
  return car->LeftHandDrive ? -car->SeatPosition.x : car->SeatPosition.x;
}

// Serves both buttons: eye is 0 for the centre and 1 for the driver's side. Both also level the
// view and clear the other two offsets.
void PlaceView(Screen*, intptr_t eye, intptr_t) {
  CustomView.Offset[0] = eye ? EyeOffset() : 0.0f;
  CustomView.Offset[1] = CustomView.Offset[2] = 0.0f;
  CustomView.Pitch = CustomView.Rotate = 0.0f;
}

// The custom view's own rows (view 4).
float CustomRows(Screen* screen, float y, float h) {
  // Each row adds h before it is placed, so y comes in and goes back as the position of the last
  // row, not of the next free one.
  CustomViewValues& v = CustomView;
  AddChoiceRow(screen, Text(T_3g_cvw_main), y += h, &v.DrawMain, 3, kDraw, DrawMainChanged, nullptr, 0);
  AddChoiceRow(screen, Text(T_3g_cvw_look), y += h, &v.DrawLook, 3, kDraw, DrawLookChanged, nullptr, 2);
  // Angles are in radians: the pitch reaches 45 degrees either way and the rotation a full half
  // turn.
  AddAngleSliderRow(screen, Text(T_3b_cvwpitch), y += h, &v.Pitch, -Pi / 4, Pi / 4, nullptr, nullptr);
  AddAngleSliderRow(screen, Text(T_3b_cvwrotat), y += h, &v.Rotate, -Pi, Pi, nullptr, nullptr);
  // With DrawMain at 0 these three rows are left out and the ones below move up by 3 * h.
  if (v.DrawMain != 0) {
    AddFloatSliderRow(screen, Text(T_3g_mirror_x), y += h, &v.MirrorOffset[0], 0, 0.4f, nullptr, nullptr);
    AddFloatSliderRow(screen, Text(T_3g_mirror_z), y += h, &v.MirrorOffset[1], 0, 0.1f, nullptr, nullptr);
    AddCycleRow(screen, Text(T_3a_drawdrwh), y += h, &v.DriverAndWheel, 3, kDriverWheel, nullptr, nullptr);
  }
  AddChoiceRow(screen, Text(T_3a_mirrmode), y += h, &v.MirrorMode, 4, kModes, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3a_clokmode), y += h, &v.ClocksMode, 4, kModes, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3g_accelmov), y += h, &v.AccelerationShift, 2, kNoYes, nullptr, nullptr, 0);
  AddFloatSliderRow(screen, Text(T_3b_cvwxoffs), y += h, &v.Offset[0], -2, 2, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3b_cvwyoffs), y += h, &v.Offset[1], -3, 3, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3b_cvwzoffs), y += h, &v.Offset[2], -0.6f, 0.6f, nullptr, nullptr);
  AddRowButton(screen, Text(T_3g_c_centre), y += h, 0, PlaceView);
  AddRowButton(screen, Text(T_3g_c_eyepos), y += h, 1, PlaceView);
  return y;
}

// The in-car view's rows that come with a custom view file (view 3).
float InCarFileRows(Screen* screen, float y, float h) {
  CustomViewValues& v = CustomView;
  AddChoiceRow(screen, Text(T_3a_moveanim), y += h, &Config::DisableAnimView, 2, kNoYes, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3a_digispdo), y += h, &Config::DigitalSpeedo, 2, kNoYes, nullptr, nullptr, 0);
  AddAngleSliderRow(screen, Text(T_3a_pitchviw), y += h, &v.InCarPitch, -Pi / 8, Pi / 8, nullptr, nullptr);
  AddAngleSliderRow(screen, Text(T_3b_rotatviw), y += h, &v.InCarRotate, -Pi / 6, Pi / 6, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3g_mirror_x), y += h, &v.InCarMirrorOffset[0], 0, 0.4f, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3g_mirror_z), y += h, &v.InCarMirrorOffset[1], 0, 0.1f, nullptr, nullptr);
  return y;
}

}  // namespace

Screen* ViewPage::Create(Screen* parent) {
  ViewPage* p = new (std::nothrow) ViewPage();
  if (!p) return nullptr;
  // Modes of 0 or less give kind 1, modes 1 and 2 give kind 2, 3 stays 3, and 4 or more gives 4.
  // The kind is kept for the life of the page, so a later change of ViewMode does not swap its
  // rows.
  p->Kind = ViewMode >= 4 ? 4 : ViewMode == 3 ? 3 : ViewMode <= 0 ? 1 : 2;
  return OpenOptionsPage(&p->Head, parent, Update, HandleEvent);
}

Screen* ViewPage::Update(Screen* screen) {
  ViewPage* p = (ViewPage*)screen;
  if (!screen->Alive) {
    // The changed values are already in use by now; closing is where this page writes them to the
    // file.
    WriteConfigFile();
    delete p;
    return nullptr;
  }
  if (!BeginOptionsPage(screen, Text(T_3a_tit_view), &kViewRows)) return screen;
  const float h = kViewRows.RowHeight;
  float y = -0.72f;
  // One of the two sliders takes the first row, each with its own setting. FieldOfView is passed
  // along to bring the view up to date after a change.
  if (TripleScreenFlag)
    AddFloatSliderRow(screen, Text(T_3a_wdscnfov), y, &Config::WideFOV, 40, 120, nullptr, FieldOfView);
  else
    AddFloatSliderRow(screen, Text(T_3a_normlfov), y, &Config::DriverFOV, 40, 120, nullptr, FieldOfView);
  AddFloatSliderRow(screen, Text(T_3a_tlt1gdeg), y += h, &Config::VPGTilt, 0, 2, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_shiftlat), y += h, &Config::VPGRight, 0, 0.1f, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_shiftfwd), y += h, &Config::VPGForward, 0, 0.1f, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_shiftvrt), y += h, &Config::VPGVertical, 0, 0.1f, nullptr, nullptr);
  AddChoiceRow(screen, Text(T_3a_defdrvvw), y += h, &Config::DriverPosView, 2, kDriverView, nullptr, nullptr, 0);
  // The settings of the view kind in use when the page opened.
  y += h * 1.5f;
  const TextId kindName = p->Kind <= 2 ? T_3b_cvsexter : p->Kind == 3 ? T_3a_vw_incar : T_3b_vw_custm;
  snprintf(p->Title, sizeof p->Title, Text(T_3b_set_vw_x), Text(kindName));
  if (p->Kind >= 3 && HasCustomView()) {
    // The first snprintf cuts a long title but still ends it, so n stays below the size and at
    // least one byte is left; a long view name is cut too.
    const size_t n = strlen(p->Title);
    snprintf(p->Title + n, sizeof p->Title - n, " [%s]", CustomView.ViewName);
  }
  AddElement(nullptr, kViewRows.LabelX0, y, kViewRows.ValueX1, y + h, 0, PtrWord(p->Title), 0, 0, EK_LABEL,
             &TitleGrey, nullptr);
  if (p->Kind <= 2) {
    AddChoiceRow(screen, Text(T_3a_clokmode), y += h, &Config::ClocksExternal, 2, kOffVirtual, nullptr, nullptr, 0);
  } else if (p->Kind == 4) {
    y = CustomRows(screen, y, h);
  } else {
    // The rows tied to a custom view file appear only when there is one; without it the three rows
    // below start right under the title.
    if (HasCustomView()) y = InCarFileRows(screen, y, h);
    AddCycleRow(screen, Text(T_3a_drawdrwh), y += h, &Config::InternalShow, 3, kDriverWheel, nullptr, nullptr);
    AddChoiceRow(screen, Text(T_3a_mirrmode), y += h, &Config::MirrorInternal, 4, kModes, nullptr, nullptr, 0);
    AddChoiceRow(screen, Text(T_3a_clokmode), y += h, &Config::ClocksInternal, 4, kModes, nullptr, nullptr, 0);
  }
  // The look controls.
  y += h * 1.5f;
  // Placed at y without adding h, because the gap of one and a half rows has already been added.
  AddChoiceRow(screen, Text(T_3a_lookfunc), y, &Config::SteerLook, 4, kLook, nullptr, nullptr, 0);
  // The number of rows depends on SteerLook: 0 shows neither slider, 1 the first, and 2 or more
  // both. The row after them moves to suit.
  if (Config::SteerLook != 0)
    AddFloatSliderRow(screen, Text(T_3a_looksens), y += h, &Config::SteerLookAmount, 0, 2, nullptr, nullptr);
  if (Config::SteerLook >= 2)
    AddFloatSliderRow(screen, Text(T_3a_lookcred), y += h, &Config::SteerLookReduce, 0, 1, nullptr, nullptr);
  AddChoiceRow(screen, Text(T_3a_btnlooko), y += h, &Config::InstantLook, 2, kButtonLook, nullptr, nullptr, 0);
  EndOptionsPage();
  return screen;
}

// The returned key is not used, since this page has no choice to confirm.
void ViewPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
