/*
 * Loads the selected track and starts the sound behind the logo, then hands over to the first
 * menu. Each Update advances the load by one step through StepWorldLoad and moves State through 2,
 * 3, 4 and 6, after which the screen closes. CloseIntro then frees it and returns the screen that
 * follows. The world is the shared CurrentWorld, which a failed step deletes, so it has to be
 * tested again after stepping.
 */
#include "screens/intro_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "frame/start_argument.h"
#include "graphics/shared_textures.h"
#include "net/game_blocks.h"
#include "race/game_session.h"
#include "screens/entry_screen.h"
#include "screens/first_start_screen.h"
#include "screens/screen_pictures.h"
#include "screens/track_screen.h"
#include "sound/music_player.h"
#include "sound/sound_system.h"
#include "ui/message_lines.h"
#include "ui/text_draw.h"
#include "world/track_table.h"
#include "world/world.h"

// The product lines under the logo.
static const char ProductAddress[] = "kivora.example.org";

int StepWorldLoad() {
  if (!CurrentWorld) return 0;
  // The rebuild of the meshes (with the light scheme) that follows the
  // loading runs on in the same slices.
  if (CurrentWorld->LoadState == World::WL_DONE) return 0;
  CurrentWorld->LoadStep();
  if (CurrentWorld->LoadFailed) {
    // The pointer is cleared with the world, so later code sees that there is none; the 0 lets the
    // intro move on.
    delete CurrentWorld;
    CurrentWorld = nullptr;
    return 0;
  }
  return CurrentWorld->IsLoading() ? 1 : 0;
}

// The name logo: the band of its picture, centred in the upper half (a
// little higher when it stands alone, over the credits).
static void DrawNameLogo(uint32_t colour, float cy) {
  const float aspect = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 1.333f;
  // The band is 240 by 64 texels of a 256-texel picture. The factor aspect keeps its proportions
  // on a wide display: at 1024 by 768 the half height is about 0.178.
  const float halfW = 0.5f, halfH = halfW * (64.0f / 240.0f) * aspect;
  DrawPictureRect(NameLogoMaterial, -halfW, cy - halfH, halfW, cy + halfH, 8.0f / 256, 96.0f / 256, 248.0f / 256,
                  160.0f / 256, colour);
}

void DrawIntroLogo(uint32_t colour, int mode) {
  DrawNameLogo(colour, mode == 3 ? -0.54f : -0.45f);
  if (mode == 3) return;
  char version[32];
  snprintf(version, sizeof version, "KVO %s", VersionText);
  const float size = 0.035f;
  // Keeps the colour and halves its alpha: 0xFF becomes 0x7F.
  const uint32_t half = (colour & 0x00FFFFFFu) | ((colour >> 25) << 24);
  if (mode == 0) {
    DrawText(ProductAddress, -TextWidth(ProductAddress, size, 0) * 0.5f, 0.86f - size * 0.5f, size, size, colour, 0);
  }
  DrawText(version, -TextWidth(version, size, 0) * 0.5f, 0.91f - size * 0.5f, size, size, mode == 0 ? colour : half,
           0);
}

void IntroScreen::LoadTrack(IntroScreen* intro) {
  // The config takes over what the world really uses, which may differ from what was asked for.
  if (LoadSelectedTrack()) {
    Config::ConfigIndex = CurrentWorld->ConfigIndex;
    Config::Flip = CurrentWorld->Reversed;
    Config::Lighting = CurrentWorld->LightSchemeIndex;
  }
  // Set after a failure too: without a world StepWorldLoad returns 0, so the intro goes on.
  intro->State = 2;
}

Screen* IntroScreen::Create(Screen* parent) {
  IntroScreen* s = (IntroScreen*)calloc(1, sizeof(IntroScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, nullptr, 1);
  SetCurrentScreen(&s->Head);
  s->NoTrack = FileRequestKind == FILE_REQUEST_SPR || FileRequestKind == FILE_REQUEST_MPR || StartMode != 1 ||
               (Config::EditorOptions & 4);
  // These two cases load a track whatever the test above said, and a waiting file request of the
  // two kinds is dropped.
  if (Config::FirstRun || StartMode == 2) {
    s->NoTrack = 0;
    if (FileRequestKind == FILE_REQUEST_SPR || FileRequestKind == FILE_REQUEST_MPR) {
      FileRequestKind = FILE_REQUEST_NONE;
      FileRequestText[0] = 0;
    }
  }
  InitGameSession(1, 0);
  s->LeaveEarly = 1;
  if (s->NoTrack) {
    // Nothing to wait for: straight on, as when a load has finished.
    s->State = 2;
  } else {
    // The load gets a larger budget during the intro; CloseIntro sets it to 50.
    LoadBudget = 100;
    LoadTrack(s);
  }
  return &s->Head;
}

static Screen* CloseIntro(IntroScreen* s) {
  LoadBudget = 50;
  // The menus' channel may have found nothing to play before the file was
  // read: it is tried again with the file's tracks.
  if (Radio::LoadFile("data\\ogg\\radio.rad")) Radio::SetChannel(0);
  // Read before the record is freed, as both following screens need it.
  Screen* parent = s->Head.Parent;
  free(s);
  if (ExitState != 0) return nullptr;  // the program is ending: no menu
  if (Config::FirstRun && DedicatedMode < 3) return FirstStartScreen::Create(parent);
  return EntryScreen::Create(parent);
}

static void StartSound() {
  // Dedicated modes from 2 up run without sound.
  if (DedicatedMode >= 2) return;
  WriteDebugLog("init sound");
  SoundStartup();
}

Screen* IntroScreen::Update(Screen* screen) {
  IntroScreen* s = (IntroScreen*)screen;
  if (!screen->Alive) return CloseIntro(s);
  if (ExitState != 0) {
    Screen::Close(screen);
    return screen;
  }
  const int loading = StepWorldLoad();
  s->Elapsed += FrameStep;
  switch (s->State) {
    case 2:
      // The sound starts only when no load is running, and only once, because the state moves on
      // in the same step.
      if (!loading) {
        s->Elapsed = 0;
        s->State = 3;
        StartSound();
      }
      break;
    case 3:
      // Elapsed was set back to 0 on entering this state, so a load still running holds the intro
      // for 14 seconds at most.
      if (!loading || s->Elapsed > 14000) {
        s->Elapsed = 0;
        s->State = 4;
      }
      break;
    case 4: s->State = 6; break;
    case 6:
      if (CurrentWorld) CurrentWorld->RemoveAddedObjects();
      Screen::Close(screen);
      break;
    default: break;
  }
  Radio::Poll(0);
  if ((s->State == 2 || s->State == 3) && StartMode == 1 && !s->NoTrack) DrawIntroLogo(0xFFFFFFFFu, 0);
  if (loading && CurrentWorld) {
    char line[80];
    // The underscore blinks: a GameTime of 750 gives 1 and shows it, 1250 gives 2 and hides it.
    snprintf(line, sizeof line, "%s%s", CurrentWorld->TrackName, (GameTime / 500) & 1 ? "_" : "");
    DrawText(line, -0.95f, 0.9f, 0.035f, 0.035f, 0xFF808080u, 0);
  }
  return screen;
}

void IntroScreen::HandleEvent(Screen*, int kind, void* event) {
  // Once a session exists, the H key no longer switches the message history here.
  if (TheSession) {
    (void)event;
    return;
  }
  if (kind == INPUT_KEY && *(int*)event == 'H') ShowMessageHistory = !ShowMessageHistory;
}
