// A dialog over a screen of interface elements, drawn through the OpenGL path
// (headless EGL) with the real font, read back and saved as a PNG picture.
#include <gtest/gtest.h>

#include "graphics/device_text_batch.h"

#include <cstring>
#include <string>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/font_texture_upload.h"
#include "graphics/screenshot.h"
#include "graphics/textures.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/screen_picture.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

namespace {

const int Width = 640, Height = 480;

struct PictureScreen {
  Screen Head;
  static Screen* Frame(Screen* s) {
    static int cycle = 1, bits = 1, choice = 2;
    static float slider = 0.35f;
    static char name[24] = "Driver ^1one";
    static const char* off = "off";
    static const char* on = "on";
    static const char* wet = "wet";
    static const char** const texts[3] = {&off, &on, &wet};
    AddTitleBar("Options", 4, -0.2f, 0);
    AddCycleRow(s, "Weather", -0.7f, &cycle, 3, texts, nullptr, "weather");
    AddToggleRow(s, "Lights", -0.6f, &bits, 1, texts, nullptr, nullptr);
    AddChoiceRow(s, "Tyres", 0.0f, &choice, 3, texts, nullptr, nullptr, 0);
    AddFloatSliderRow(s, "Wing %.2f", 0.1f, &slider, 0, 1, nullptr, nullptr);
    AddTextFieldRow(s, "Name", 0.2f, name, sizeof name, nullptr);
    AddBackButton(s, 0, nullptr, nullptr);
    AddGoButton(s, 0, nullptr, nullptr, 0);
    Screen::RunChild(s);
    return s;
  }
};

}  // namespace

TEST(InterfacePicture, AQuestionOverAScreenOfElements) {
  TempProgramFolder folder;
  const int started = StartTextDevice(Width, Height, 1);
  if (started < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(started, 1);
  AddMessage("Welcome to the picture", &LightGrey, -1);

  PictureScreen screen;
  Screen::Init(&screen.Head, nullptr, PictureScreen::Frame, DefaultScreenInput, nullptr, 0);
  SetCurrentScreen(&screen.Head);
  AskQuestion(&screen.Head, nullptr, "Overwrite existing file?", "data\\set\\mine.set", 0, 0, 1);
  TheMessageDialog.OnYes = [](Screen*, intptr_t, intptr_t) {};
  ResetElements();
  screen.Head.Frame(&screen.Head);
  EXPECT_GT(ElementCount, 20);
  BeginFrame();
  ClearScreen(0xFF203040, 1, 1);
  DrawInterface();
  EndFrame();
  ScreenPicture rgb;
  ASSERT_EQ(rgb.Capture(folder.Path(), "interface_dialog.png"), 1);

  // The opaque back button in "Button Red ", the go button in "Button Green ".
  EXPECT_EQ(rgb.At(-0.98f, 0.9f), 0xD26220u);
  EXPECT_EQ(rgb.At(0.99f, 0.9f), 0x75B34Du);
  // The background stays where nothing is drawn; the dialog's translucent
  // backdrop lightens it.
  EXPECT_EQ(rgb.At(-0.95f, 0.5f), 0x203040u);
  uint32_t backdrop = rgb.At(-0.41f, -0.2f);
  EXPECT_GT(backdrop & 0xFF, 0x40u);
  EXPECT_NE(backdrop, 0x203040u);
  // Text: black glyphs on the dialog's first line, green ones in the "yes"
  // button, the title in "Title Grey " on its black tab.
  EXPECT_GT(rgb.CountNear(-0.4f, -0.45f, 0.4f, -0.37f, 0x000000, 40), 30);
  EXPECT_GT(rgb.CountNear(0.1f, -0.29f, 0.3f, -0.21f, 0x75B34D, 50), 10);
  EXPECT_GT(rgb.CountNear(-1.0f, -1.0f, -0.5f, -0.85f, 0xDAFF57, 60), 20);
  EXPECT_GT(rgb.CountNear(-1.0f, -1.0f, -0.5f, -0.85f, 0x000000, 10), 200);
  SetCurrentScreen(nullptr);
  StopTextDevice();
}
