/*
 * Routes window messages through a handler table and turns window events into flags that other
 * code acts on. RegisterMessageHandlers fills the table; until then MainWindowProc answers 0 to
 * everything. Pumped messages enter at DispatchWindowMessage, which takes out the quit message and
 * unwanted characters, while HandleInstanceRequest calls MainWindowProc directly with WM_APP.
 * Quitting, leaving and changing the display mode are recorded as requests in shared variables.
 */
#include "frame/main_window.h"

#include "frame/start_argument.h"

#include <initializer_list>
#include <cstring>

#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/config_keys.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "frame/win_main.h"
#include "frame/window_handlers.h"
#include "frame/window_services_pending.h"
#include "net/net_session.h"
#include "net/tcp_packets.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/shared_textures.h"
#include "input/head_tracker.h"
#include "net/host_services.h"
#include "platform/window.h"
#include "sound/sound_system.h"
#include "ui/font.h"
#include "world/env_texture.h"

void* MainWindow = nullptr;
int WindowInactive = 0;

// RegisterMessageHandlers uses 22 of these 64 places.
enum { MAX_HANDLERS = 64 };
static struct {
  unsigned Message;
  MessageHandler Handler;
} Handlers[MAX_HANDLERS];
static int HandlerCount = 0;

int AddMessageHandler(unsigned message, MessageHandler handler) {
  if (HandlerCount < MAX_HANDLERS) Handlers[HandlerCount++] = {message, handler};
  return 1;
}

// The first entry for a message answers it and the search ends, so a second handler added for the
// same message is not reached.
intptr_t MainWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  for (int i = 0; i < HandlerCount; ++i)
    if (Handlers[i].Message == message) return Handlers[i].Handler(window, message, wParam, lParam);
  return 0;  // the default handling: nothing to do for us
}

void DispatchWindowMessage(const WindowMessage& m) {
  if (m.Message == WM_QUIT) {
    RequestQuit();
    return;
  }
  // Key messages are translated into characters only for screens that do not take raw keys.
  if ((m.Message == WM_CHAR || m.Message == WM_SYSCHAR) && CurrentScreen && CurrentScreen->RawKeys) return;
  MainWindowProc(MainWindow, m.Message, m.WParam, m.LParam);
}

void RequestQuit() { QuitFlag = 1; }

// Starts the exit once: a second call finds ExitState set and changes nothing. A live online host
// drops its connections and goes to state 2, any other copy to state 1. Screen::CheckBlocked
// closes screens while the state is not 0.
void BeginExit() {
  if (ExitState) return;
  if (IsLiveOnlineHost()) {
    RemoveAllConns();
    HostLeaving = 1;
    ExitState = 2;
  } else {
    ExitState = 1;
  }
  ShutdownSound();
}

// Records the wish in PendingModeIndex without switching here. An index of -1 is no choice. In
// full screen the mode already chosen is ignored, but from a window the same index still counts as
// a request.
void RequestDisplayMode(int index) {
  if (index == -1) return;
  if (StartWindowed || index != ChosenModeIndex) PendingModeIndex = index;
}

void RequestDeviceRestart() {
  InitHeadTracker();
  ControllerRestartRequest = 1;
}

void EndFunctionKeyCapture() { FKeyInsertMode = 0; }

void ClearWheelFlags() {
  KeyDown[4] = 0;
  KeyDown[5] = 0;
}

// The cursor is placed in client pixels and the mouse record in display pixels, which can differ.
// With a client area of 1600 x 900 and a display of 800 x 600, the cursor goes to 800, 450 and the
// record to 400, 300.
void CentreMouseCursor() {
  int w = 0, h = 0;
  PlatformClientSize(&w, &h);
  PlatformWarpMouse(w / 2, h / 2);
  TheMouseEvent.X = LastInsideX = DisplayWidth / 2;
  TheMouseEvent.Y = LastInsideY = DisplayHeight / 2;
}

void ApplyWindowStyle() {
  const DisplayModeRecord* mode = GetChosenMode();
  PlatformApplyWindowStyle(StartWindowed, DisplayWidth, DisplayHeight, mode ? mode->refreshRate : 0);
}

// Meshes and the environment texture from before the change are forgotten first and the worlds and
// helmets rebuilt after, so keep this order. Music resumes only if the pause reported that it was
// playing. NoRenderFlag makes Screen::CheckBlocked hold screens back until it is cleared.
int RebuildAfterModeChange() {
  int played = PauseMusicOutput();
  DisplayCalls.BeginFrame();
  SetUpSharedTextures();
  SetViewPixelRange(0, DisplayHeight);
  ForgetEnvTexture();
  ForgetHelmetMeshes();
  RebuildWorldsAfterModeChange();
  RebuildHelmetMeshes();
  HumanSystem::Rebuild();
  RebuildScreenPreviews();
  GarageScreen::ReapplyPreviewSkin();
  CarSelectScreen::ReloadThumbnails();
  RefreshSessionGraphics();
  SpecialTexturesClearRequest = 1;
  NoRenderFlag = 1;
  if (played) ResumeMusicOutput();
  return 1;
}

static intptr_t WndActivate(void*, unsigned, uintptr_t wParam, intptr_t) {
  // WM_ACTIVATE packs two values: the low word is 0 when the window loses activation and 1 or 2
  // when it gains it, the high word is nonzero while it is minimised.
  unsigned low = wParam & 0xFFFF, high = (wParam >> 16) & 0xFFFF;
  if (low == 1 || low == 2) {
    if (high != 0) return 0;  // activated while minimised
    WindowInactive = 0;
    RequestDeviceRestart();
    SpecialTexturesClearRequest = 1;
  } else if (low == 0) {
    WindowInactive = 1;
    // Key releases go to the window that has the focus, so after Alt+Tab a held Alt would
    // otherwise stay set here.
    ShiftHeld = CtrlHeld = AltHeld = 0;
    FreeControllers();
  }
  return 0;
}

static intptr_t WndPaint(void*, unsigned, uintptr_t, intptr_t) {
  if (DedicatedMode == 2) PaintHostWindow();
  return 0;
}

// A destroyed window quits at once through QuitFlag; WM_CLOSE goes through BeginExit instead, so
// that a host can drop its connections first.
static intptr_t WndDestroy(void*, unsigned, uintptr_t, intptr_t) {
  RequestQuit();
  return 0;
}

static intptr_t WndClose(void*, unsigned, uintptr_t, intptr_t) {
  BeginExit();
  return 0;
}

static intptr_t WndInputLangChange(void*, unsigned, uintptr_t, intptr_t) {
  SelectKeyboardCodePage(1);
  return 1;
}

// A file handed over by a later copy: wParam the kind, lParam its name (or 0).
static intptr_t WndAtomRequest(void*, unsigned, uintptr_t kind, intptr_t lParam) {
  // The return value is the code AnswerText turns into words: 1 queued, 2 a replay is playing, 3
  // not in the entry screen, 4 no readable name, 0 for anything else.
  if (kind == 3) {
    GarageScreen::RefreshLists();
    return 0;
  }
  if (kind != 1 && kind != 2) return 0;
  if (GameState == 3 || MultiplayerReplayPlaying) return 2;
  if (!EntryScreen::CanQueueRequest()) return 3;
  // The name lies in a local buffer of HandleInstanceRequest and is valid only during this call.
  const char* name = (const char*)lParam;
  if (!name) return 4;
  FileRequestKind = (int)kind;
  EntryScreen::QueueRequest(name, kind != 1);
  return 1;
}

void RegisterMessageHandlers() {
  // Starting from zero lets the table be filled again without double entries.
  HandlerCount = 0;
  AddMessageHandler(WM_ACTIVATE, WndActivate);
  AddMessageHandler(WM_PAINT, WndPaint);
  AddMessageHandler(WM_DESTROY, WndDestroy);
  AddMessageHandler(WM_CLOSE, WndClose);
  AddMessageHandler(WM_INPUTLANGCHANGE, WndInputLangChange);
  AddMessageHandler(WM_KEYDOWN, WndKeyDown);
  AddMessageHandler(WM_SYSKEYDOWN, WndKeyDown);
  AddMessageHandler(WM_KEYUP, WndKeyUp);
  AddMessageHandler(WM_SYSKEYUP, WndKeyUp);
  AddMessageHandler(WM_CHAR, WndChar);
  AddMessageHandler(WM_SYSCHAR, WndChar);
  for (unsigned m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP,
                     WM_MBUTTONUP, WM_MOUSEWHEEL})
    AddMessageHandler(m, WndMouse);
  AddMessageHandler(WM_EXITSIZEMOVE, OnWindowResize);
  AddMessageHandler(WM_SIZE, OnWindowResize);
  AddMessageHandler(WM_APP, WndAtomRequest);
  TheMouseEvent.X = 0;
  TheMouseEvent.Y = 0;
}

int CreateMainWindow(void*, int showCommand, int hostWindow) {
  MainWindow = PlatformCreateWindow("Kivora", "KVO", 64, 32, 200, hostWindow ? 400 : 0, showCommand == 0);
  if (!MainWindow) return 0;
  if (!hostWindow && StartWindowed) ApplyWindowStyle();
  memset(KeyDown, 0, 256);
  return 1;
}

void DestroyMainWindow() {
  PlatformDestroyWindow();
  MainWindow = nullptr;
}
