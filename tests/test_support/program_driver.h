// The front end driven from a test: the real start-up in this process from a
// temporary program folder holding the generated game data, frame passes
// stepped on the test clock, keys, characters and mouse events pushed through
// the window layer, and the back buffer saved as a PNG file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

struct Screen;

class ProgramDriver {
 public:
  // headless: 1 draws through the off-screen OpenGL surface, 2 through the
  // program's own SDL OpenGL window on the X display (else nothing is drawn).
  enum { RealWindow = 2 };
  explicit ProgramDriver(int headless = 0);
  ~ProgramDriver();
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  // Copies the game data and starts the program; 1 when its first screen runs.
  int Start(const std::string& commandLine = "");
  // Frame passes, each `ms` later on the test clock; stops when the program ends.
  void Frames(int count, int ms = 20);
  // A key press and release (SDL key code and scan code), a typed text, a click.
  void Key(int sdlKey, int scanCode);
  // A key held down until its release.
  void HoldKey(int sdlKey, int scanCode);
  void ReleaseKey(int sdlKey, int scanCode);
  void Text(const char* utf8);
  void Click(int x, int y, int right = 0);
  void MoveMouse(int x, int y);
  // A click on the middle of the last frame's interface element that shows
  // this text; 0 when no element shows it.
  int ClickText(const char* text, int right = 0);
  // The window pixels of the element showing this text: left, top, right,
  // bottom; 0 when no element shows it.
  int ElementBox(const char* text, int box[4]) const;
  // 1 when an element of the last frame shows this text.
  int Shows(const char* text) const;
  // The back buffer as a PNG file; 1 on success.
  int SaveBackBuffer(const std::string& path);
  // The pixels the window shows on the X server (rows from the top,
  // 0xFFRRGGBB); 1 on success. Only with a real window.
  int ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) const;
  // The debug log written so far.
  std::string Log() const;

  TempProgramFolder Folder;
  Screen* Top{};
  int Started{};
};
