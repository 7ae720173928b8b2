// A race as the user sees it in the real program: the program started
// headless to its menu with Gravenmoor loaded by the intro, then a race of
// computer-driven cars on the venue's grid shown by a screen that runs the
// game frame and hands it the keys, as the race setup screen will.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/screen.h"
#include "test_support/program_driver.h"

struct Race;
class Car;

class RaceProgram {
 public:
  RaceProgram();
  ~RaceProgram();
  RaceProgram(const RaceProgram&) = delete;
  RaceProgram& operator=(const RaceProgram&) = delete;

  // Starts the program and the race of `cars` (online as a host without
  // guests above 12); 0 when there is no data or no display (Why says).
  // `settings`: further lines of "cfg.txt".
  int Start(int cars, const std::string& settings = "");
  // Frame passes on the test clock.
  void Frames(int count, int ms = 20);
  // The back buffer's pixels, top row first (0xAARRGGBB), and its size.
  int Pixels();
  uint32_t Pixel(int x, int y) const;
  // The point (16.16 world) on the screen in pixels; 0 behind or off screen.
  int Project(int32_t x, int32_t y, int32_t z, int* px, int* py) const;
  // Saves the back buffer as name in the program folder (and in
  // $KIVORA_PICTURES when set).
  void Save(const char* name);
  Car* CarAt(int slot) const;

  ProgramDriver Program{1};
  Screen Head{};
  Race* Record{};
  std::string Why;
  std::vector<uint32_t> Shot;
  int Width{}, Height{};
};
