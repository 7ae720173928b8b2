// The player page: choose, create, rename and delete the local player (one
// profile file each) and edit the player's own options. In the first-start
// sequence it is the welcome page and also offers the language.
#pragma once
#include "frame/screen.h"
#include "ui/file_list.h"

struct PlayerPage {
  Screen Head;
  int FirstStart;
  char NameAtOpening[32];
  int FigureAtOpening;
  int FigureShown;
  int PlayerChanged;
  int HelmetChanged;
  int DriverPositionAtOpening;
  char NumberPlate[9];
  FileList Players;    // "data\misc\*.ply" without the current player
  int PlayersFirst;    // scroll position of the list
  FileList Languages;  // first start only

  static Screen* Create(Screen* parent, int firstStart);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  // The figure shown, wrapped to the figures there are; the profile keeps it.
  static void SelectFigure(PlayerPage* page, int index);
  // Steps the figure forward (1) or back (-1) past the figures that may not
  // be chosen (all of them count with `any`); after one full turn without
  // a choosable figure the figure stays.
  static void StepFigure(PlayerPage* page, int direction, int any);
  static void RefreshPlayers(PlayerPage* page);
  static void ReloadPreview();
};

// The open player page, or null.
extern PlayerPage* ThePlayerPage;

// The name of the current gear-shift kind, "shifter" or "sequential".
const char* GearShiftKindName();
