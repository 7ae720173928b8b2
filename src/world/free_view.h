// The free view: a child screen of the session that frees the camera from
// the cars, and, where the layout may be edited, the layout editor's keys.
#pragma once
#include <cstdint>

#include "frame/screen.h"

struct GameSession;
struct LayoutObject;

// Settings kept across free views.
enum { FreeHidePanels = 0x08, FreeInvertLook = 0x10, FreePlaceObjects = 0x20, FreeHideKeys = 0x40,
       FreeFollowCar = 0x400 };
extern int FreeViewOptions;
extern int FreeViewMode;  // 0 low, 1 high, 2 no free view
extern float FreeViewSpeeds[2][2];  // [mode][following], m/s
extern float FreeViewHeight;        // metres above the ground

struct FreeView {
  Screen Head;
  int EditAllowed;
  int SelectedType, SelectedObject, Marshal;
  float PlacementHeading, PlacementWidth;
  int Category;
  float Roll;
  float SavedHeight[2];
  int32_t SavedPitch[2];
  int SavedInterface;
  int Moved;
  uint8_t Latches[256];

  static FreeView* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  // Once a 10 ms step while the free view exists.
  static void StepCamera();
  static void Leave();
  // A record of the kind (0 object, 1 start, 2..5 gates, 6 circle) at the
  // ground under the mouse; 0 when the mouse ray meets nothing.
  static int PlaceAtCursor(FreeView* editor, LayoutObject* out, int kind);
  static void EditKeys(FreeView* editor, float frameSeconds);
  static void AddRouteObject(FreeView* editor, int kind);
};

// The panels of a frame (options, layout panel, editor lists, key help);
// while a layout is sent only "Loading".
void BuildFreeViewPanels(FreeView* view);
void FreeViewLayoutSendStatus();
// The route index typed for the selected route checker: a remove and an add
// packet with the new index; outside 0..count - 1 refused with a message.
int ApplyRouteIndexEntry(FreeView* view, const char* text);
// The editor's markers in the scene (after the world is drawn).
void DrawLayoutMarkers();

// The one free view, null when none.
extern FreeView* TheFreeView;
// Shift+U in a session: opens the free view over it.
void OpenFreeView(GameSession* session);
