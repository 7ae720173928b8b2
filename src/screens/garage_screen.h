// The garage: the chosen car turning on a plain backdrop, its built-in
// colour schemes and the user's colour files, the preview switches, the
// setup editor and the car's setups (built-in and the user's setup files).
// Opened by the setup screen (`GarageScreen::Create(parent, 0)`) and by the
// first run in its view-only form (no car button, no editor, no join).
#pragma once
#include <cstdint>

#include "frame/screen.h"
#include "physics/car.h"
#include "ui/file_list.h"

struct GarageScreen {
  Screen Head;
  uint16_t Heading;  // starts at 0xc000
  uint16_t Pitch;    // 50062
  char LoadedCar[32];  // the name the preview car was built from
  int Turning;         // 0 stopped, 1 one way, 2 the other way
  int SetupChanged, SetupRefresh, ColoursChanged, ColoursRebuilt, StrategyChanged;
  int ViewOnly;
  int DriverShown, FuelShown, SuspensionView;
  int SkinCountdown, WheelCountdown;  // frames until the skin or the wheels are rebuilt
  int WaitingForJoin;
  int FirstSetupRow, FirstColourRow;
  FileList SetupFiles, ColourFiles;
  CarSetup EditedSetup;
  ColourScheme EditedColours;
  Car* PreviewCar;

  static Screen* Create(Screen* parent, int viewOnly);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  // The buttons: 0 OK / spectate, 1 Car, 2 Stop, 3 "<", 4 ">", 5 join, 6 sort by name, 7 by date.
  static void OnAction(Screen* screen, intptr_t flags, intptr_t value);
  static int IsJoining();
  static void CloseIfJoining();
  static void CancelJoin();
  // Rescans both file lists (a file arrived from outside).
  static void RefreshLists();
  // Selects the colour file of that name for the current car; 0 without a garage.
  static int SetColourScheme(const char* name);
  // The chosen car becomes name; the next frame loads it.
  static void SetCar(Screen* screen, const char* name);
  static void ReapplyPreviewSkin();

  // The parts the columns, the editor and the tests call.
  static int LoadCar(GarageScreen* g, const char* name);
  static void ApplySetupChoice(GarageScreen* g);
  static int ApplyColourChoice(GarageScreen* g);
  static void RefreshCarLooks(GarageScreen* g);
  static int SaveSetupIfChanged(GarageScreen* g);
  static int SaveColoursIfChanged(GarageScreen* g);
  static void ScanFiles(GarageScreen* g);
};

// The garage while it exists.
extern GarageScreen* TheGarage;
// Bit 1: setup files listed by name, else by date, newest first.
extern int GarageFileSort;

// The setup or colour file of the chosen car: "data\settings\<car>_<name>.set" / ".col".
int FormatCarFilePath(char* out, int size, const char* name, const char* extension);
// The setups and colours columns with their file actions (garage_files.cpp).
void AddSetupsColumn(GarageScreen* g);
void AddColoursColumn(GarageScreen* g);
