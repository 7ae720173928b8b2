/*
 * Builds the car grid anew each frame and hands the picked car to the screen underneath. Create
 * allocates the instance, loads its pictures and makes it current; from then on Update draws each
 * cell and attaches PickCar or ExplainRefusal, depending on the car's bit in AllowedCarMask.
 * Picking closes the screen, and the next Update that finds Alive at zero releases the pictures
 * and frees the memory, so the pointer must not be used after that.
 */
#include "screens/car_select_screen.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/draw_batches.h"
#include "graphics/shared_textures.h"
#include "net/online_session.h"
#include "platform/files.h"
#include "screens/garage_screen.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

CarSelectScreen* TheCarSelect = nullptr;
int CarSelectOpen = 0;

// By code: NEK, PDA, VNA, JWC, KM7, TQE, VNT, JWE, HOB, GU7, NEZ, PDZ, BYS, CAW, CAQ, HMD, TQZ, VNZ, GUZ.
const int CarGridOrder[CAR_COUNT] = {8, 0, 1, 5, 3, 4, 2, 6, 9, 10, 13, 12, 7, 11, 14, 18, 15, 16, 17};

Screen* CarSelectScreen::Create(Screen* parent) {
  // The zeroed memory matters: LoadThumbnails first releases whatever the slots hold, so they must
  // start as null.
  CarSelectScreen* s = (CarSelectScreen*)calloc(1, sizeof(CarSelectScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, DefaultScreenInput, nullptr, 0);
  TheCarSelect = s;
  LoadThumbnails(s);
  CarSelectOpen = 1;
  SetCurrentScreen(&s->Head);
  return &s->Head;
}

static void ReleaseThumbnails(CarSelectScreen* s) {
  for (Material*& m : s->Thumbnails) ReleasePicture(&m);
}

void CarSelectScreen::LoadThumbnails(CarSelectScreen* s) {
  ReleaseThumbnails(s);
  for (int i = 0; i < CAR_COUNT; ++i) {
    char name[16], path[32];
    snprintf(name, sizeof name, "x_%s.jpg", CarTable[i].Code);
    // The existence test needs the folder, while LoadPicture is given the bare file name.
    snprintf(path, sizeof path, "data\\pic\\%s", name);
    // A missing thumbnail leaves its cell without a picture (still clickable).
    if (FileExists(path)) s->Thumbnails[i] = LoadPicture(name);
  }
}

void CarSelectScreen::ReloadThumbnails() {
  if (TheCarSelect) LoadThumbnails(TheCarSelect);
}

void CarSelectScreen::PickCar(Screen* screen, intptr_t, intptr_t car) {
  if (car < 0 || car >= CAR_COUNT) return;
  // The comparison ignores case. Picking the car already selected just closes the grid and spares
  // a reload. SetCar gets the parent, so the parent has to be the garage screen.
  if (strcasecmp(CarTable[car].Name, Config::SelectedCar) != 0) GarageScreen::SetCar(screen->Parent, CarTable[car].Name);
  Screen::Close(screen);
}

void CarSelectScreen::ExplainRefusal(Screen* screen, intptr_t, intptr_t car) {
  if (car < 0 || car >= CAR_COUNT) return;
  char line[128];
  snprintf(line, sizeof line, Text(T_3g_host_dis), LongCarName(CarTable[car].Name));
  ShowMessage(screen, line);
}

static void CloseGrid(Screen* owner, intptr_t, intptr_t) { Screen::Close(owner); }

// Half the height of a thumbnail in screen units: the picture's middle band
// (v 0.3 to 0.7 of a square picture) keeps its shape 0.4 wide.
static float ThumbnailHalfHeight() {
  // At 1920 by 1080 this is 0.08 * 1.78 = 0.142: the picture is 384 pixels wide and about 154
  // high, the 0.4 ratio of the band. A zero height falls back to 0.08 instead of dividing by zero.
  float half = DisplayHeight ? 0.08f * (float)DisplayWidth / (float)DisplayHeight : 0.08f;
  if (TripleScreenFlag) half /= 3;
  return half;
}

static void DrawThumbnail(Material* picture, float x, float yMid, uint32_t tint) {
  const float half = ThumbnailHalfHeight();
  SetScreenMaterial(picture);
  const int a = AddScreenVertex(x - 0.2f, yMid - half, 0.0f, 0.3f, tint);
  const int b = AddScreenVertex(x + 0.2f, yMid - half, 1.0f, 0.3f, tint);
  const int c = AddScreenVertex(x + 0.2f, yMid + half, 1.0f, 0.7f, tint);
  const int d = AddScreenVertex(x - 0.2f, yMid + half, 0.0f, 0.7f, tint);
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(a, c, d);
  FlushScreenBatch();
}

Screen* CarSelectScreen::Update(Screen* screen) {
  CarSelectScreen* s = (CarSelectScreen*)screen;
  if (!screen->Alive) {
    TheCarSelect = nullptr;
    ReleaseThumbnails(s);
    CarSelectOpen = 0;
    free(s);
    return nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  AddBackButton(screen, 0, CloseGrid, Text(T_3a_capitlok));
  for (int cell = 0; cell < CAR_COUNT; ++cell) {
    const int car = CarGridOrder[cell];
    const int row = cell / 4, column = cell % 4;
    // Rows 0 to 3 start at x -0.69; the fifth row holds the last three cars, one column further
    // right. Cell 16 thus sits at x -0.23 with its name line at -0.64 + 0.38 * 4 = 0.88.
    const float x = (row < 4 ? -0.69f : -0.23f) + 0.46f * (float)column;
    const float line = -0.64f + 0.38f * (float)row;
    // The mask is indexed by car, not by grid cell.
    const int allowed = (AllowedCarMask >> car) & 1;
    const uint32_t tint = allowed ? 0xFFFFFFFFu : 0xFF606060u;
    const float pictureTop = line - 0.15f - ThumbnailHalfHeight();
    if (s->Thumbnails[car] && !NoRenderFlag) DrawThumbnail(s->Thumbnails[car], x, line - 0.15f, tint);
    const int chosen = strcasecmp(CarTable[car].Name, Config::SelectedCar) == 0;
    const Colour4* colour = !allowed ? &TextUnavailable : chosen ? &TextSelected : &TextUnselected;
    ElementCallback pick = allowed ? PickCar : ExplainRefusal;
    // The picture area and the name under it carry the same car and callback, so either can be
    // clicked.
    AddElement(screen, x - 0.2f, pictureTop, x + 0.2f, line, car, 0, 0, 0, EK_HOTSPOT, nullptr, pick);
    AddElementLatin(screen, x - 0.18f, line, x + 0.1f, line + 0.06f, car, PtrWord(LongCarName(CarTable[car].Name)), 0,
                    0, EK_BUTTON_PARAM, colour, pick);
    AddElementLatin(nullptr, x + 0.1f, line, x + 0.18f, line + 0.06f, 0, PtrWord(CarTable[car].Code), 0, 0,
                    EK_LABEL_RIGHT, colour, nullptr);
  }
  return screen;
}
