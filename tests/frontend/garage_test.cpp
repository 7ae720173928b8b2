// The garage as a user meets it: the first run's view-only page, the car
// grid, setup files made and edited through clicks and kept for the next
// run, and every row of the setup editor for every car kept in its range.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/screen.h"
#include "physics/car_tables.h"
#include "screens/car_select_screen.h"
#include "screens/entry_screen.h"
#include "screens/garage_screen.h"
#include "screens/wheel_views.h"
#include "screens/garage_view.h"
#include "screens/player_profile.h"
#include "screens/setup_editor.h"
#include "test_support/program_driver.h"
#include "frontend/front_end_steps.h"
#include "test_support/file_size_limit.h"
#include "test_support/last_message.h"
#include "net/online_session.h"
#include "ui/interface_colours.h"
#include "ui/ui_elements.h"

namespace {

// Moves on by one character after each match, so overlapping matches count too. The tests use it
// on the log to prove how often a car file was loaded.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The garage opened over the menu, as the setup screen opens it.
int OpenGarage(ProgramDriver& program) {
  // Returns 0 when the menu does not appear, because the garage is opened on top of the entry
  // screen and needs it to exist.
  if (!RunToMenu(program)) return 0;
  GarageScreen::Open(&TheEntryScreen->Head);
  program.Frames(2, 20);
  return TheGarage != nullptr;
}

// The element of this kind editing this value (null when none shows).
const UIElement* Control(int kind, const void* value) {
  // An arrow is identified by the address of the field it edits together with its kind, which
  // tells up from down and gives the field's width. The list is that of the last frame, so after a
  // change of page run a frame before asking.
  for (int i = 0; i < ElementCount; ++i)
    if (ElementList[i].Kind == kind && ElementList[i].Value == PtrWord(value)) return &ElementList[i];
  return nullptr;
}

// A real click (left or right) on the element's middle.
void ClickOn(ProgramDriver& program, const UIElement* e, int right = 0) {
  // Elements use -1 to 1 across the display and clicks use pixels: a middle of x = 0 on a display
  // 640 wide becomes (0 + 1) * 640 / 2 = 320.
  const float x = (e->X0 + e->X1) * 0.5f, y = (e->Y0 + e->Y1) * 0.5f;
  program.Click((int)((x + 1) * DisplayWidth / 2), (int)((y + 1) * DisplayHeight / 2), right);
  program.Frames(2, 20);
}

// Accepts labels alone, so a button or title with the same words does not satisfy it.
int ShowsLabel(const char* text) {
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    if (e.Kind == EK_LABEL && e.Text && strcmp((const char*)e.Text, text) == 0) return 1;
  }
  return 0;
}

}  // namespace

// The garage appears here as one page among the first-run pages: the view controls and colours
// show, but car choice, setup editor and OK do not, and "next" closes it.
TEST(Garage, TheFirstRunShowsItViewOnly) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 1\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "next"));
  ASSERT_TRUE(Press(program, "next"));
  ASSERT_TRUE(Press(program, "agree"));
  ASSERT_TRUE(TheGarage) << "the garage page";
  program.Frames(1, 20);
  // The log has one line for the file, so the preview car was loaded and not loaded again.
  EXPECT_EQ(Count(program.Log(), "data\\veh\\PD GTI.veh"), 1u);
  EXPECT_TRUE(program.Shows("Drop"));
  EXPECT_TRUE(program.Shows("New colours"));
  EXPECT_FALSE(program.Shows("Car")) << "no car button";
  EXPECT_FALSE(program.Shows("Info")) << "no setup editor";
  EXPECT_FALSE(program.Shows("OK"));
  program.Frames(3, 20);
  Snapshot(program, "garage_view_only.png");
  ASSERT_TRUE(Press(program, "next"));
  EXPECT_EQ(TheGarage, nullptr);
  for (const char* button : {"next", "GO"}) ASSERT_TRUE(Press(program, button)) << button;
  EXPECT_TRUE(RunToMenu(program, 4));
}

TEST(Garage, ACarPickedInTheGridIsLoadedOnceAndAPersonalSetupIsKeptForTheNextRun) {
  // Declared outside the block because they must outlive the first driver, whose folder is gone
  // when the second run begins.
  std::string cfg, setupFile;
  {
    ProgramDriver program(1);
    program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
    if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
    ASSERT_TRUE(OpenGarage(program));
    Snapshot(program, "garage.png");
    ASSERT_TRUE(Press(program, "Car"));
    ASSERT_TRUE(TheCarSelect);
    Snapshot(program, "car_grid.png");
    // The chosen car closes the grid without a reload.
    ASSERT_TRUE(Press(program, LongCarName("PD GTI")));
    EXPECT_EQ(TheCarSelect, nullptr);
    // Still one, counting the load when the garage opened: picking the current car must not read
    // it again.
    EXPECT_EQ(Count(program.Log(), "data\\veh\\PD GTI.veh"), 1u);
    ASSERT_TRUE(Press(program, "Car"));
    ASSERT_TRUE(Press(program, LongCarName("VN GT")));
    program.Frames(2, 20);
    EXPECT_STREQ(Config::SelectedCar, "VN GT");
    EXPECT_EQ(Count(program.Log(), "data\\veh\\VN GT.veh"), 1u);
    ASSERT_TRUE(TheGarage && TheGarage->PreviewCar);

    // An edit on the built-in setup is refused with the advice.
    SetupEditorPage = PAGE_BRAKES;
    program.Frames(1, 20);
    // A reference to the garage's own setup, not a copy. The arrows are looked up by the addresses
    // of its fields, so a copy would find none.
    CarSetup& edited = TheGarage->EditedSetup;
    const uint8_t balance = edited.BrakeBalance;
    const UIElement* up = Control(EK_BYTE_UP, &edited.BrakeBalance);
    ASSERT_TRUE(up);
    ClickOn(program, up);
    EXPECT_EQ(edited.BrakeBalance, balance);
    EXPECT_TRUE(program.Shows("OK")) << "the advice dialog";
    ASSERT_TRUE(Press(program, "OK"));

    ASSERT_TRUE(Press(program, "New setup"));
    program.Text("fast");
    program.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    program.Frames(3, 20);
    // An index of -1 means a personal setup, found by SetupName; built-in setups use indices from
    // 0.
    ASSERT_EQ(Config::SetupIndex, -1);
    ASSERT_STREQ(Config::SetupName, "fast");
    EXPECT_EQ(SetupEditorPage, PAGE_BRAKES);
    ClickOn(program, Control(EK_BYTE_UP, &edited.BrakeBalance));
    EXPECT_EQ(edited.BrakeBalance, balance + 1);
    EXPECT_TRUE(TheGarage->SetupChanged);
    ASSERT_TRUE(Press(program, "Suspension"));
    Snapshot(program, "editor_suspension.png");
    const float stiffness = edited.Axles[1].Stiffness;
    // The last argument makes it a right click. Only the direction is checked, not the size of the
    // step.
    ClickOn(program, Control(EK_FLOAT_DOWN, &edited.Axles[1].Stiffness), 1);
    EXPECT_LT(edited.Axles[1].Stiffness, stiffness);

    // Leaving with OK is what writes the edited setup, so the file is read only after this.
    ASSERT_TRUE(Press(program, "OK"));
    EXPECT_EQ(TheGarage, nullptr);
    setupFile = program.Folder.Read("data/settings/VN GT_fast.set");
    CarSetup read{};
    // Read back through the program's own loader, which proves the file usable and not merely
    // present.
    ASSERT_TRUE(CarSetup::LoadFromFile(&read, "data\\settings\\VN GT_fast.set"));
    EXPECT_EQ(read.BrakeBalance, balance + 1);
    EXPECT_LT(read.Axles[1].Stiffness, stiffness);
    cfg = program.Folder.Read("cfg.txt");
    ASSERT_FALSE(setupFile.empty());
    EXPECT_NE(cfg.find("Setup Name fast"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("Selected Car VN GT"), std::string::npos);
  }
  // The second run gets only the configuration and the setup file, so whatever it knows about the
  // choice must come from those two.
  ProgramDriver again(1);
  again.Folder.Write("cfg.txt", cfg);
  again.Folder.Write("data/settings/VN GT_fast.set", setupFile);
  if (!again.Start()) GTEST_SKIP();
  ASSERT_TRUE(OpenGarage(again));
  EXPECT_EQ(Config::SetupIndex, -1);
  EXPECT_STREQ(Config::SetupName, "fast");
  ASSERT_TRUE(TheGarage->PreviewCar);
  EXPECT_STREQ(Config::SelectedCar, "VN GT");
  // The car points at the edited setup itself, so an edit applies to the preview without being
  // copied over.
  EXPECT_EQ(TheGarage->PreviewCar->Setup, &TheGarage->EditedSetup);
}

// Every arrow of every page of every car, pressed at its limit with either
// button, leaves the value at the limit.
TEST(Garage, EveryEditorRowOfEveryCarStaysInItsRange) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  int arrows = 0, noDownforce = 0;
  // One garage stays open for all the cars, so each pass has to set up its own car, setup file and
  // page and cannot rely on the pass before.
  for (int c = 0; c < CAR_COUNT; ++c) {
    SCOPED_TRACE(CarTable[c].Name);
    GarageScreen::SetCar(&TheGarage->Head, CarTable[c].Name);
    program.Frames(1, 20);
    GarageScreen* g = TheGarage;
    ASSERT_TRUE(g && g->PreviewCar);
    // A personal setup so that the edits stand.
    char path[96];
    // The path contains the selected car's name, so it is made after SetCar. The file is written
    // before the configuration is pointed at it and the choice applied.
    ASSERT_TRUE(FormatCarFilePath(path, sizeof path, "t", "set"));
    ASSERT_TRUE(CarSetup::SaveToFile(&g->EditedSetup, path));
    Config::SetupIndex = -1;
    strcpy(Config::SetupName, "t");
    GarageScreen::ApplySetupChoice(g);
    EXPECT_GT(FindColourSlots(g->PreviewCar), 0) << "the M1..M4 parts";
    EXPECT_NE(ColourSlots[0], 255);
    program.Frames(1, 20);
    const Car& car = *g->PreviewCar;
    EXPECT_EQ(program.Shows("Passengers"), !(car.DefFlags & (DefSteerAnimation | DefRearSeats)));
    // Exactly one of the two page titles may show, depending on whether the car has traction
    // control.
    EXPECT_EQ(program.Shows("Brakes / TC"), car.HasTractionControl != 0);
    EXPECT_EQ(program.Shows("Brakes"), car.HasTractionControl == 0);
    if (!EditorPageShown(g->PreviewCar, PAGE_DOWNFORCE)) {
      ++noDownforce;
      // Selects a page that this car does not have; the next frame must fall back to the info page
      // instead of drawing it.
      SetupEditorPage = PAGE_DOWNFORCE;
      program.Frames(1, 20);
      EXPECT_EQ(SetupEditorPage, PAGE_INFO);
      EXPECT_FALSE(program.Shows("Downforce"));
    }
    for (int page = 0; page < PAGE_COUNT; ++page) {
      if (!EditorPageShown(g->PreviewCar, page) || page == PAGE_COLOURS) continue;
      SetupEditorPage = page;
      program.Frames(1, 20);
      for (int i = 0; i < ElementCount; ++i) {
        // A copy, so the kind, the place and the limit stay the same for both buttons whatever
        // handling the click does to the list.
        const UIElement e = ElementList[i];
        // Relies on the six arrow kinds being neighbours in the enumeration, from EK_BYTE_UP to
        // EK_FLOAT_DOWN. The owner test leaves out elements of other screens.
        if (e.Owner != &g->Head || e.Kind < EK_BYTE_UP || e.Kind > EK_FLOAT_DOWN) continue;
        const int up = e.Kind == EK_BYTE_UP || e.Kind == EK_SHORT_UP || e.Kind == EK_FLOAT_UP;
        for (int right = 0; right < 2; ++right) {
          // The event is built by hand and passed on directly, without running frames, which keeps
          // the walk over all cars, pages and rows short.
          MouseEvent m{};
          m.X = (int)(((e.X0 + e.X1) * 0.5f + 1) * DisplayWidth / 2);
          m.Y = (int)(((e.Y0 + e.Y1) * 0.5f + 1) * DisplayHeight / 2);
          m.Press = right ? 2 : 1;
          if (e.Kind == EK_FLOAT_UP || e.Kind == EK_FLOAT_DOWN) {
            // Param2 carries the row's limit as a word. For a float row it holds the bits of the
            // float, so it goes through WordFloat and is not converted as a number.
            float* v = (float*)e.Value;
            *v = WordFloat(e.Param2);
            HandleElementMouse(&g->Head, &m);
            EXPECT_EQ(*v, WordFloat(e.Param2)) << page << " float at its limit";
          } else if (e.Kind == EK_BYTE_UP || e.Kind == EK_BYTE_DOWN) {
            uint8_t* v = (uint8_t*)e.Value;
            *v = (uint8_t)e.Param2;
            HandleElementMouse(&g->Head, &m);
            EXPECT_EQ(*v, (uint8_t)e.Param2) << page << " byte at its limit " << up;
          } else {
            uint16_t* v = (uint16_t*)e.Value;
            *v = (uint16_t)e.Param2;
            HandleElementMouse(&g->Head, &m);
            EXPECT_EQ(*v, (uint16_t)e.Param2) << page << " word at its limit " << up;
          }
          ++arrows;
        }
      }
    }
  }
  // Requires more than 380 presses in all, so the loops cannot pass by finding no arrows to press.
  EXPECT_GT(arrows, 19 * 20);
  EXPECT_GT(noDownforce, 0) << "road cars have no adjustable wings";
}

TEST(Garage, EditorFiguresAndStepsAtTheirEdges) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nSelected Car FORMULA VN\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  GarageScreen* g = TheGarage;
  ASSERT_TRUE(g->PreviewCar);
  // Edits are refused on built-in setups, so the test saves the current values as a personal
  // setup, rescans so that the list offers it, and picks it.
  char path[96];
  ASSERT_TRUE(FormatCarFilePath(path, sizeof path, "edge", "set"));
  ASSERT_TRUE(CarSetup::SaveToFile(&g->EditedSetup, path));
  GarageScreen::ScanFiles(g);
  program.Frames(1, 20);
  ASSERT_TRUE(Press(program, "edge"));
  ASSERT_EQ(Config::SetupIndex, -1);
  CarSetup& s = g->EditedSetup;

  // Brake balance: 5..95, ten with the right button.
  SetupEditorPage = PAGE_BRAKES;
  program.Frames(1, 20);
  if (Control(EK_BYTE_UP, &s.BrakeBalance)) {
    s.BrakeBalance = 90;
    // A step of ten from 90 would reach 100 and is cut to 95; below, 14 less ten would be 4 and is
    // raised to 5.
    ClickOn(program, Control(EK_BYTE_UP, &s.BrakeBalance), 1);
    EXPECT_EQ(s.BrakeBalance, 95);
    s.BrakeBalance = 14;
    ClickOn(program, Control(EK_BYTE_DOWN, &s.BrakeBalance), 1);
    EXPECT_EQ(s.BrakeBalance, 5);
  }
  if (g->PreviewCar->HasTractionControl & 1) {
    // The slip is stored in tenths of a percent: 20 shows as 2.0% and 100 as 10.0%.
    s.TractionSlip = 20;
    program.Frames(1, 20);
    EXPECT_TRUE(ShowsLabel("TC Allowed Slip 2.0%"));
    s.TractionSlip = 100;
    program.Frames(1, 20);
    EXPECT_TRUE(ShowsLabel("TC Allowed Slip 10.0%"));
  }

  // A gear ratio stops at 0.500 and 7.500; a click moves it 0.001.
  SetupEditorPage = PAGE_FINAL_DRIVE;
  program.Frames(1, 20);
  // A reference, because the arrows are found by this field's address and the values set below
  // must reach the setup itself.
  uint16_t& first = s.Gears[0];
  first = 0;
  ClickOn(program, Control(EK_SHORT_DOWN, &first));
  EXPECT_EQ(first, 0);
  // The highest raw value a ratio may take is 65534, one below what the type can hold; it stands
  // for 7.500.
  first = 65534;
  ClickOn(program, Control(EK_SHORT_UP, &first));
  EXPECT_EQ(first, 65534);
  EXPECT_NEAR(SetupRatio(first), 7.5, 0.0005);
  for (const uint16_t start : {(uint16_t)9362, (uint16_t)40000, (uint16_t)65000}) {
    first = start;
    // The raw range 0 to 65534 covers 7000 steps of 0.001, about 9.36 raw units each, so a click
    // cannot move the raw value by one fixed whole number. The ratios are therefore compared as
    // shown, rounded to thousandths.
    const long shown = std::lround(SetupRatio(first) * 1000);
    ClickOn(program, Control(EK_SHORT_DOWN, &first));
    EXPECT_EQ(std::lround(SetupRatio(first) * 1000), shown - 1) << start;
  }

  // A symmetric setup: one pressure and one camber control per axle.
  SetupEditorPage = PAGE_TYRES;
  // With the flag set, the left value's control serves both sides and the right side has none. The
  // button then brings the right side's own controls back.
  s.Flags |= CarSetup::SymmetricBit;
  program.Frames(1, 20);
  EXPECT_TRUE(Control(EK_SHORT_UP, &s.Axles[1].PressureLeft));
  EXPECT_FALSE(Control(EK_SHORT_UP, &s.Axles[1].PressureRight));
  EXPECT_FALSE(Control(EK_BYTE_UP, &s.Axles[1].CamberRight));
  ASSERT_TRUE(Press(program, "asymmetric"));
  EXPECT_TRUE(Control(EK_SHORT_UP, &s.Axles[1].PressureRight));
  Snapshot(program, "editor_tyres.png");

  // A picture of every page of the single-seater.
  for (int page = 0; page < PAGE_COUNT; ++page) {
    if (!EditorPageShown(g->PreviewCar, page)) continue;
    SetupEditorPage = page;
    program.Frames(1, 20);
    Snapshot(program, ("editor_page_" + std::to_string(page) + ".png").c_str());
  }
}

TEST(Garage, NamesAndFileLimits) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  // Both files are empty because the folder scan only needs their names. One name has 15
  // characters, the longest accepted, and the other has 16.
  program.Folder.Write("data/settings/PD GTI_fifteen_chars_x.set", "");
  program.Folder.Write("data/settings/PD GTI_sixteen_chars_xy.set", "");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  GarageScreen* g = TheGarage;
  char path[96];
  ASSERT_TRUE(FormatCarFilePath(path, sizeof path, "fifteen_chars_x", "set"));
  // Replaces the empty file with a real setup, since this one is going to be loaded further down.
  ASSERT_TRUE(CarSetup::SaveToFile(&g->EditedSetup, path));
  ASSERT_TRUE(FormatCarFilePath(path, sizeof path, "other", "set"));
  ASSERT_TRUE(CarSetup::SaveToFile(&g->EditedSetup, path));
  GarageScreen::ScanFiles(g);
  program.Frames(1, 20);
  // A damaged file is refused with its path; the current values stay.
  program.Folder.Write("data/settings/PD GTI_cut.set", std::string("ZNSETT\0\xfa\x02\0\0\0", 12));
  GarageScreen::ScanFiles(g);
  program.Frames(1, 20);
  // A copy of the values, to compare with after the refused load.
  const CarSetup before = g->EditedSetup;
  ASSERT_TRUE(Press(program, "cut"));
  EXPECT_EQ(Config::SetupIndex, 0);
  EXPECT_TRUE(CarSetup::Equals(&before, &g->EditedSetup));
  EXPECT_NE(std::string(LastMessageText()).find("PD GTI_cut.set"), std::string::npos) << LastMessageText();
  ASSERT_TRUE(Press(program, "sixteen_chars_xy"));
  // The file is listed although its name is too long; the refusal comes when it is picked, and its
  // dialog must be closed before the next click.
  EXPECT_NE(Config::SetupIndex, -1) << "Name is too long";
  ASSERT_TRUE(Press(program, "OK"));
  ASSERT_TRUE(Press(program, "fifteen_chars_x"));
  EXPECT_EQ(Config::SetupIndex, -1);
  // A rename onto a name in use is refused and both files stay.
  ASSERT_TRUE(Press(program, "Rename"));
  // Twenty presses are more than the longest name of 15 characters, so the entry is empty before
  // the new name is typed.
  for (int i = 0; i < 20; ++i) program.Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  // Differs from the existing "other" in case alone, so names must be compared without regard to
  // case.
  program.Text("OTHER");
  program.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(3, 20);
  EXPECT_STREQ(Config::SetupName, "fifteen_chars_x");
  EXPECT_FALSE(program.Folder.Read("data/settings/PD GTI_fifteen_chars_x.set").empty());
  EXPECT_FALSE(program.Folder.Read("data/settings/PD GTI_other.set").empty());
  ASSERT_TRUE(Press(program, "OK"));
  // The 256th file cannot be made.
  for (int i = g->SetupFiles.Count; i < 255; ++i) {
    ASSERT_TRUE(FormatCarFilePath(path, sizeof path, ("n" + std::to_string(i)).c_str(), "set"));
    // Skips the 14 characters of "data\settings\", as the folder helper is given that part with
    // forward slashes.
    program.Folder.Write(std::string("data/settings/") + (path + 14), "");
  }
  GarageScreen::ScanFiles(g);
  EXPECT_EQ(g->SetupFiles.Count, 255);
  program.Frames(1, 20);
  // With 255 files the button must lead to the notice instead of the name entry.
  ASSERT_TRUE(Press(program, "New setup"));
  EXPECT_TRUE(program.Shows("OK")) << "Reached maximum number of setups";
}

namespace {

// The colour of the first "M1" cell of the preview car's body.
const Colour4* BodyColourCell(const EObject* o) {
  // Searches the object's own table before its children, depth first, and gives null when no part
  // has such a cell. The letter may be in either case, the digit must be 1.
  for (int i = 0; i < o->Colours.Rows * o->Colours.Columns; ++i) {
    const ColourCell& c = o->Colours.Cells[i];
    if ((c.Code[0] == 'M' || c.Code[0] == 'm') && c.Code[1] == '1') return &c.Colour;
  }
  for (int i = 0; i < o->ChildCount; ++i)
    if (const Colour4* c = BodyColourCell(&o->Children[i])) return c;
  return nullptr;
}

}  // namespace

TEST(Garage, ColourEditsRebuildTheSkinEightFramesLaterOnce) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  GarageScreen* g = TheGarage;
  ASSERT_TRUE(g->PreviewCar);
  // An edit on a built-in scheme is refused with the advice and put back.
  const ColourScheme before = g->EditedColours;
  // Flipping one bit changes the value whatever it was, so the comparison below can tell whether
  // it was put back.
  g->EditedColours.First[0].R ^= 0x40;
  // Called directly, standing in for the click that would have changed the colour. The edit is
  // made first because the callback judges a change already done.
  GarageEditorCallbacks.BodyColourEdited(&g->Head, 0, 0);
  EXPECT_EQ(memcmp(&g->EditedColours, &before, sizeof before), 0);
  EXPECT_EQ(g->SkinCountdown, 0);
  program.Frames(1, 20);
  ASSERT_TRUE(Press(program, "OK"));

  ASSERT_TRUE(Press(program, "New colours"));
  program.Text("green");
  program.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(3, 20);
  ASSERT_EQ(Config::ColoursIndex, -1);
  ASSERT_STREQ(Config::ColoursName, "green");
  EXPECT_EQ(SetupEditorPage, PAGE_COLOURS);
  EXPECT_FALSE(program.Folder.Read("data/settings/PD GTI_green.col").empty());
  Snapshot(program, "colours_before.png");
  const Colour4* cell = BodyColourCell(g->PreviewCar->Model);
  ASSERT_TRUE(cell);
  // The first colour slot that the car's body uses, not necessarily slot 0, so the edit lands on a
  // colour that the model shows.
  const int slot = ColourSlots[0];
  ASSERT_LT(slot, 4);
  SetColour4(&g->EditedColours.First[slot], 20, 160, 20);
  GarageEditorCallbacks.BodyColourEdited(&g->Head, 0, 0);
  EXPECT_EQ(g->SkinCountdown, 8);
  program.Frames(3, 20);
  SetColour4(&g->EditedColours.First[slot], 20, 150, 20);
  GarageEditorCallbacks.BodyColourEdited(&g->Head, 0, 0);
  // Three frames took the countdown from 8 to 5, and the second edit leaves it there. Four more
  // frames bring it to 1, and the frame after that rebuilds the skin once, with the later green of
  // 150 and not the earlier 160.
  EXPECT_EQ(g->SkinCountdown, 5) << "a second edit does not start again";
  program.Frames(4, 20);
  // The cell is looked up again after each step, so the test does not depend on a rebuild leaving
  // the old pointer valid.
  EXPECT_NE(BodyColourCell(g->PreviewCar->Model)->G, 150) << "not yet rebuilt";
  program.Frames(1, 20);
  EXPECT_EQ(g->SkinCountdown, 0);
  EXPECT_EQ(BodyColourCell(g->PreviewCar->Model)->G, 150);
  Snapshot(program, "colours_after.png");
  EXPECT_TRUE(g->ColoursChanged);
  ASSERT_TRUE(Press(program, "Undo"));
  EXPECT_FALSE(g->ColoursChanged);

  // The skin choice lists the car's skins; the chosen one is rebuilt a frame later.
  program.Folder.Write("data/skins/PDA_mine.jpg", program.Folder.Read("data/skins/PDA_DEFAULT.jpg"));
  GarageEditorCallbacks.SkinChoice(&g->Head, 0, 0);
  program.Frames(1, 20);
  const UIElement* row = FindShown("PDA_mine");
  ASSERT_TRUE(row) << "the skins of the car are listed";
  ClickOn(program, row);
  ASSERT_TRUE(Press(program, "OK"));
  EXPECT_STREQ(g->EditedColours.Name, "mine");
  EXPECT_TRUE(g->ColoursChanged);
  EXPECT_EQ(g->SkinCountdown, 0) << "rebuilt";

  // "Susp" switches the orthographic view on and off.
  ASSERT_TRUE(Press(program, "On"));  // the last "On" is the suspension view's
  EXPECT_TRUE(g->SuspensionView);
  EXPECT_EQ(GarageViewLift, 6 << 16);
  // Being static, it can be used in the hook's lambda without a capture; it is cleared because it
  // would keep its texts if the test ran again in the same process.
  static std::vector<std::string> wheelTexts;
  wheelTexts.clear();
  WheelViewTextHook = [](const char* text, float, float) { wheelTexts.push_back(text); };
  program.Frames(1, 20);
  // Removed after one frame, so that later frames do not go on adding texts.
  WheelViewTextHook = nullptr;
  Snapshot(program, "garage_suspension_view.png");
  // Both axles with their kind, the geometry of both wheels and the track.
  auto shown = [&](const std::string& start) {
    // A match at position 0 means that the text starts with the words; the figures after them are
    // not compared.
    for (const std::string& t : wheelTexts)
      if (t.rfind(start, 0) == 0) return 1;
    return 0;
  };
  // Axle 1 is the front and axle 0 the rear.
  EXPECT_TRUE(shown(std::string("FRONT : ") + SuspensionKindName(g->PreviewCar->Axles[1].SuspensionType)));
  EXPECT_TRUE(shown(std::string("REAR : ") + SuspensionKindName(g->PreviewCar->Axles[0].SuspensionType)));
  EXPECT_TRUE(shown("Camber : ") && shown("Inclination : ") && shown("Caster : ") && shown("Scrub : "));
  EXPECT_TRUE(shown("Track : "));
  ASSERT_TRUE(Press(program, "Off"));
  EXPECT_EQ(GarageViewLift, 0);

  // Ctrl and Shift with the rotation buttons: fixed headings, turning stops.
  GarageScreen::OnAction(&g->Head, 0, 4);
  EXPECT_EQ(g->Turning, 2);
  // 0xe000 is -0x2000 in 16 bits, so values 3 and 4 turn the car equally far to either side of
  // heading 0.
  static const struct { int value; uint16_t heading; } Turns[] = {{2, 0}, {3, 0x2000}, {4, 0xe000}};
  for (const auto& t : Turns) {
    GarageScreen::OnAction(&g->Head, 1 | 4 | 8, t.value);
    EXPECT_EQ(g->Turning, 0);
    EXPECT_EQ(g->Heading, t.heading);
  }
  // The profile outlives the program folder in this process: no colour file
  // for the next test's garage to look for.
  *PlayerProfile::GetCarRecord() = PlayerCarRecord{};
}

TEST(Garage, ASaveCutShortKeepsTheOldFileAndTheEdit) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  GarageScreen* g = TheGarage;
  char path[96];
  ASSERT_TRUE(FormatCarFilePath(path, sizeof path, "mine", "set"));
  ASSERT_TRUE(CarSetup::SaveToFile(&g->EditedSetup, path));
  // The bytes before the edit, so that a failed save can be shown to have left the file untouched.
  const std::string old = program.Folder.Read("data/settings/PD GTI_mine.set");
  GarageScreen::ScanFiles(g);
  program.Frames(1, 20);
  ASSERT_TRUE(Press(program, "mine"));
  SetupEditorPage = PAGE_BRAKES;
  program.Frames(1, 20);
  ClickOn(program, Control(EK_FLOAT_UP, &g->EditedSetup.MaxBrakeTorque));
  ASSERT_TRUE(g->SetupChanged);
  {
    // The limit lasts only for this block, so the same save can succeed once the block has ended.
    FileSizeLimit limit(40);
    EXPECT_EQ(GarageScreen::SaveSetupIfChanged(g), 0);
  }
  EXPECT_STREQ(LastMessageText(), "Could not save settings");
  // The flag has to survive the failure, since it is what makes the second call below write the
  // file.
  EXPECT_TRUE(g->SetupChanged) << "the edit is not lost";
  EXPECT_EQ(program.Folder.Read("data/settings/PD GTI_mine.set"), old);
  EXPECT_EQ(GarageScreen::SaveSetupIfChanged(g), 1);
  EXPECT_STREQ(LastMessageText(), "Saved settings");
  EXPECT_NE(program.Folder.Read("data/settings/PD GTI_mine.set"), old);
  // Delete asks, then the built-in setup 0 is chosen.
  ASSERT_TRUE(Press(program, "Delete"));
  ASSERT_TRUE(Press(program, "yes"));
  EXPECT_EQ(Config::SetupIndex, 0);
  EXPECT_TRUE(program.Folder.Read("data/settings/PD GTI_mine.set").empty());
}

TEST(Garage, OfflineEveryCarOfTheGridIsOffered) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenGarage(program));
  ASSERT_TRUE(Press(program, "Car"));
  ASSERT_TRUE(TheCarSelect);
  int cells = 0;
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    // Counts only buttons owned by the car grid, which keeps other screens' buttons out of the
    // comparison with CAR_COUNT.
    if (e.Kind != EK_BUTTON_PARAM || e.Owner != &TheCarSelect->Head) continue;
    ++cells;
    EXPECT_NE(e.Colour, &TextUnavailable) << (const char*)e.Text;
    EXPECT_EQ(e.Callback, (ElementCallback)CarSelectScreen::PickCar);
  }
  EXPECT_EQ(cells, CAR_COUNT);
  // A car the host leaves out is grey and says why.
  const uint32_t all = AllowedCarMask;
  // Clears the bit of the car pressed below and leaves the others allowed.
  AllowedCarMask = all & ~(1u << 1);
  program.Frames(1, 20);
  ASSERT_TRUE(Press(program, "VN GT"));
  EXPECT_TRUE(TheCarSelect) << "the grid stays";
  EXPECT_TRUE(program.Shows("OK"));
  // The mask is a global shared with later tests, so it is put back.
  AllowedCarMask = all;
}

// Setup and colour paths come from the configuration and typed names: only a
// car of the table and a plain file name make one.
TEST(GarageFiles, PathsOnlyForCarsOfTheTableAndPlainNames) {
  char kept[sizeof Config::SelectedCar];
  // The selected car is program-wide state; the whole array is saved here and restored at the end.
  memcpy(kept, Config::SelectedCar, sizeof kept);
  // The car name is matched without regard to case, but the path keeps the spelling it was given,
  // as the second row shows. The refused rows cover an unknown car, a parent folder, both kinds of
  // slash and an empty name.
  const struct {
    const char* car;
    const char* name;
    const char* path;  // null: refused
  } cases[] = {
      {"PD GTI", "fast", "data\\settings\\PD GTI_fast.set"},
      {"pd gti", "fast", "data\\settings\\pd gti_fast.set"},
      {"..\\..\\evil", "fast", nullptr},
      {"PD GTI", "..", nullptr},
      {"PD GTI", "a\\b", nullptr},
      {"PD GTI", "a/b", nullptr},
      {"PD GTI", "", nullptr},
  };
  for (const auto& c : cases) {
    snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "%s", c.car);
    char path[96];
    EXPECT_EQ(FormatCarFilePath(path, sizeof path, c.name, "set"), c.path ? 1 : 0) << c.car << " " << c.name;
    if (c.path) EXPECT_STREQ(path, c.path);
  }
  memcpy(Config::SelectedCar, kept, sizeof kept);
}
