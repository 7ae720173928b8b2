// The setup editor: the tabbed panel in the lower middle of the garage
// through which the user reads the car's figures and changes the edited
// setup and colour scheme. Every change goes through the element handling
// straight into the record, then through the owner's callback, which decides
// whether the change stands and applies it to the car.
#pragma once
#include <cstdint>

#include "physics/car.h"
#include "ui/ui_elements.h"

struct SetupEditorCallbacks {
  ElementCallback SetupEdited;
  ElementCallback BodyColourEdited;
  ElementCallback WheelColourEdited;
  ElementCallback TyreStep;           // values 0-3 rear/front type down/up, 4-5 maker
  ElementCallback DifferentialStep;   // 0-3 rear/front, 4-5 centre
  ElementCallback ConfigurationStep;  // 0 down, 1 up
  ElementCallback PassengerChange;    // seat x 4 + occupant
  ElementCallback SetupFlag;          // 0/1 symmetric off/on, 2/3 traction control off/on
  ElementCallback SkinChoice;
  ElementCallback StrategyEdited;
};

enum SetupEditorPageNumber {
  PAGE_INFO, PAGE_COLOURS, PAGE_BRAKES, PAGE_SUSPENSION, PAGE_STEERING, PAGE_FINAL_DRIVE, PAGE_TYRES, PAGE_DOWNFORCE,
  PAGE_PASSENGERS, PAGE_COUNT
};

// The page shown, 0..8 (kept between frames).
extern int SetupEditorPage;
// The colour slots of the body (0..3) and the wheels (4..7): 0..3, or 255 for none.
extern uint8_t ColourSlots[8];
// The speed of the Downforce page's figures (m/s).
extern float DownforceTestSpeed;

void DrawSetupEditor(Screen* screen, const SetupEditorCallbacks& callbacks, CarSetup* setup, ColourScheme* colours,
                     Car* car);
void SetEditorPage(Screen* owner, intptr_t number, intptr_t value);
// Fills the colour slot table from the parts "M1".."M4" of the car's body
// and wheel models; -1 without a car.
int FindColourSlots(const Car* car);
// 1 when the tab of that page is shown for the car.
int EditorPageShown(const Car* car, int page);

// The garage's callbacks (garage_edits.cpp).
extern const SetupEditorCallbacks GarageEditorCallbacks;
