// The in-car panels 3 and 4: live settings (brake balance and the anti-roll
// bars of the running car) and pit instructions (fuel, tyre change and the
// setup the next pit stop fits). Changes count only online.
#pragma once

class Car;

// The selected item, shared by both panels.
extern int PanelItem;
// A function key picked a panel: the selection starts again at 0.
void ClosePitInstructions();

int IsPitItemAvailable(const Car* car, int item);
int IsLiveItemAvailable(const Car* car, int item);
void DrawPitInstructions(Car* car);
void DrawLiveSettings(Car* car);
// Keys: 256 up, 257 down, 258 right, 259 left, 13 Enter. 1 when used.
int PitInstructionsKey(Car* car, int key);
int LiveSettingsKey(Car* car, int key);
// The selected live item's text for the dashboard (at least 24 bytes).
void FormatLiveSettingText(const Car* car, char* buffer);
// The panels' left edge (the game frame keeps it).
extern float PanelLeftEdge;
// 1 when the panels accept changes (an online game).
int PanelsAcceptChanges();
