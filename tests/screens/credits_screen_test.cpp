// The credits screen: its lines as the content keeps them, and how a key or
// a click ends it.
#include "screens/credits_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "ui/colours.h"
#include "element_fixture.h"
#include "ui/ui_elements.h"

namespace {

// Builds the credits screen, reads its elements back and compares their text, place and colour
// with fixed figures, then sets the text against the content file and tries the ways the screen
// can end. A screen comes from Create, is driven through Input and Frame, and counts as ended once
// Frame returns null. ExitState and the current screen are globals, so the tests that build a
// screen set ExitState to 0 first, and the last test clears the current screen when it is done.
TEST(CreditsScreen, SixSectionsWithTheMusicPlayersLibraries) {
  ExitState = 0;
  Screen* s = CreditsScreen::Create(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CurrentScreen, s);
  const auto elements = FrameElements(s);
  const char* const headings[] = {"development team :", "early contributors :", "special thanks :",
                                  "beta testing :", "translations :", "music player :"};
  // The first heading stands at -0.2, so -1 lets the first comparison pass; after that each
  // heading is held against the one before it.
  float lastY = -1;
  for (const char* h : headings) {
    const UIElement* e = FindText(elements, h);
    ASSERT_NE(e, nullptr) << h;
    EXPECT_GT(e->Y0, lastY) << h;  // in this order, down the screen
    EXPECT_FLOAT_EQ(e->X0, -0.9f);
    EXPECT_EQ(e->Colour, &CreditsScreen::HeadingColour);
    EXPECT_EQ(e->Owner, nullptr);
    lastY = e->Y0;
  }
  const UIElement* music = FindText(elements, "music player :");
  for (const char* library : {"libogg", "libvorbis"}) {
    const UIElement* e = FindText(elements, library);
    ASSERT_NE(e, nullptr) << library;
    EXPECT_GT(e->Y0, music->Y0);
    EXPECT_FLOAT_EQ(e->X0, -0.65f);
  }
  EXPECT_EQ(CreditsScreen::HeadingColour.R, 150);
  EXPECT_EQ(CreditsScreen::RoleColour.G, 200);
  // The first line at -0.2, lines 0.048 apart and 0.016 more between sections.
  EXPECT_FLOAT_EQ(FindText(elements, "development team :")->Y0, -0.2f);
  const UIElement* role = FindText(elements, "Ogg bitstream");
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->Colour, &CreditsScreen::RoleColour);
  EXPECT_FLOAT_EQ(role->Y0, FindText(elements, "libogg")->Y0);
  ASSERT_NE(FindText(elements, "https://xiph.org/vorbis/"), nullptr);
  Screen::Close(s);
  EXPECT_EQ(s->Frame(s), nullptr);
}

// Every name the screen shows is the content file's, so no name is made up here.
TEST(CreditsScreen, TheLinesAreTheContentFilesLines) {
  // If the file can't be opened, names stays empty and the comparison at the end fails as long as
  // the screen has lines.
  std::ifstream in(std::string(KIVORA_SOURCE_DIR) + "/content/credits.txt");
  std::string line, names;
  while (std::getline(in, line))
    if (line.rfind("heading ", 0) == 0 || line.rfind("name ", 0) == 0) names += line.substr(line.find(' ') + 1) + "\n";
  int count = 0;
  const CreditsScreen::CreditLine* lines = CreditsScreen::Lines(&count);
  std::string shown;
  for (int i = 0; i < count; ++i) {
    shown += lines[i].Name;
    // Role and Address are tested by their first character, so they must point to strings; an
    // empty one adds no separator.
    if (lines[i].Role[0]) shown += std::string(" | ") + lines[i].Role;
    if (lines[i].Address[0]) shown += std::string(" | ") + lines[i].Address;
    shown += "\n";
  }
  EXPECT_EQ(shown, names);
}

TEST(CreditsScreen, AnyKeyOrClickEndsIt) {
  struct Case {
    int kind;
    int key;
    MouseEvent mouse;
    int ends;
  } cases[] = {
      {INPUT_KEY, 'a', {}, 1},
      {INPUT_KEY, 27, {}, 1},
      {INPUT_MOUSE, 0, MouseEvent{10, 10, 0, 0, 0, 0, 1, 0, 0}, 1},
      {INPUT_MOUSE, 0, MouseEvent{10, 10, 5, 5, 0, 0, 0, 0, 0}, 0},  // a mere movement
      {INPUT_MOUSE, 0, MouseEvent{10, 10, 0, 0, 0, 0, 0, 1, 0}, 0},  // the wheel
  };
  for (const Case& c : cases) {
    ExitState = 0;
    Screen* s = CreditsScreen::Create(nullptr);
    Case copy = c;
    s->Input(s, c.kind, c.kind == INPUT_KEY ? (void*)&copy.key : (void*)&copy.mouse);
    Screen* next = s->Frame(s);
    EXPECT_EQ(next == nullptr, c.ends == 1) << c.kind << " " << c.key;
    if (next) {
      // A screen the event left open is closed here, and Frame must then return null, so no case
      // leaves one running for the next.
      Screen::Close(s);
      EXPECT_EQ(s->Frame(s), nullptr);
    }
  }
  SetCurrentScreen(nullptr);
}

}  // namespace
