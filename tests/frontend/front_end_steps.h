// Steps of the front-end tests: frames until a text shows, clicks on the
// texts a screen shows (buttons through the driver, row choices by place).
#pragma once
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/globals.h"
#include "screens/entry_screen.h"
#include "test_support/program_driver.h"
#include "ui/ui_elements.h"

// The element of the last frame that shows the text: a title, label, button
// or one of a choice row's texts.
inline const UIElement* FindShown(const char* text) {
  for (int i = ElementCount - 1; i >= 0; --i) {
    const UIElement& e = ElementList[i];
    if (!e.Text) continue;
    const char* shown = nullptr;
    switch (e.Kind) {
      case EK_BUTTON: case EK_BUTTON_PARAM: case EK_COLOURED_BUTTON: case EK_TITLE: case EK_LABEL: case EK_VALUE:
      case EK_TEXT_LINE: case EK_LABEL_RIGHT: case EK_VALUE_RIGHT:
        shown = (const char*)e.Text;
        break;
      case EK_CHOICE:  // a text slot
        shown = *(const char* const*)e.Text;
        break;
      default: break;
    }
    if (shown && !strcmp(shown, text)) return &e;
  }
  return nullptr;
}
inline int ShowsText(const char* text) { return FindShown(text) != nullptr; }

// A click on a row's choice, which is not a plain button.
inline int PressChoice(ProgramDriver& program, const char* text) {
  const UIElement* e = FindShown(text);
  if (!e || e->Kind != EK_CHOICE) return 0;
  program.Click((int)(((e->X0 + e->X1) / 2 + 1) * (float)DisplayWidth / 2),
                (int)(((e->Y0 + e->Y1) / 2 + 1) * (float)DisplayHeight / 2));
  program.Frames(2, 20);
  return 1;
}

// Types into the open text entry (after clearing it) and accepts it.
inline void TypeIntoEntry(ProgramDriver& program, const char* text) {
  for (int i = 0; i < 30; ++i) program.Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  program.Frames(1, 20);
  program.Text(text);
  program.Frames(1, 20);
  program.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(2, 20);
}

// Frames until an element shows the text (at most `limit`).
inline int RunUntilShown(ProgramDriver& program, const char* text, int limit = 400) {
  for (int i = 0; i < limit && program.Top; ++i) {
    if (ShowsText(text)) return 1;
    program.Frames(1, 20);
  }
  return 0;
}

// A click (left, or right) takes effect in the frame after the one that reads it.
inline int Press(ProgramDriver& program, const char* text, int right = 0) {
  if (!program.ClickText(text, right)) return 0;
  program.Frames(2, 20);
  return 1;
}

// Frames until the entry screen is the top screen and offers its choices.
inline int RunToMenu(ProgramDriver& program, int limit = 400) {
  for (int i = 0; i < limit && program.Top; ++i) {
    if (TheEntryScreen && program.Top == &TheEntryScreen->Head && program.Shows("Single player")) return 1;
    program.Frames(1, 20);
  }
  return 0;
}

// The back buffer as a PNG file in the program folder, or in the folder that
// KIVORA_SHOTS names (to look at them).
inline void Snapshot(ProgramDriver& program, const char* name) {
  const char* shots = getenv("KIVORA_SHOTS");
  const std::string folder = shots && *shots ? std::string(shots) : program.Folder.Path();
  EXPECT_TRUE(program.SaveBackBuffer(folder + "/" + name)) << name;
}

