// The track screen: venue, configuration, direction and weather; OK makes
// the choice the selection and the loaded world follows it.
#pragma once
#include "frame/screen.h"

struct TrackScreen {
  Screen Head;
  int Online;
  int Venue;  // row of the track table, -1 none
  int ConfigIndex;
  int Reversed;
  int LightScheme;

  static Screen* Create(Screen* parent, int online = 0);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  static void SelectVenue(TrackScreen* s, int index);
  static void Apply(TrackScreen* s);
  static void Refresh(TrackScreen* s);
};

// The light scheme's name for venue row `row` and scheme `index` ("Clear
// Day"), empty when out of range.
void FormatLightSchemeName(char* out, int size, int row, int index);
// Loads "Map Name " with "Config ", "Flip " and "Lighting " through the
// time-sliced loader; 0 when it could not be started (no world then).
int LoadSelectedTrack();
// The length of the chosen venue's configuration (from 1) by its map,
// metres; 0 without a map.
float TrackScreenMapLength(int config);
