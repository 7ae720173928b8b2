// The car selection: the 19 cars as a grid of thumbnails over the garage. A
// pick makes the garage load that car the next frame; a car the host does
// not allow is greyed and says why.
#pragma once
#include <cstdint>

#include "frame/screen.h"
#include "physics/car_tables.h"

struct Material;

struct CarSelectScreen {
  Screen Head;
  int FirstCar;  // always 0
  Material* Thumbnails[CAR_COUNT];

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void LoadThumbnails(CarSelectScreen* s);
  static void ReloadThumbnails();
  static void PickCar(Screen* screen, intptr_t flags, intptr_t car);
  static void ExplainRefusal(Screen* screen, intptr_t flags, intptr_t car);
};

extern CarSelectScreen* TheCarSelect;
extern int CarSelectOpen;
// Grid cell to car index.
extern const int CarGridOrder[CAR_COUNT];
