/*
 * Starts the program, runs it frame by frame and shuts it down. RunProgram joins the arguments
 * into one line for WinMain, which calls StartProgram and then repeats FramePass, each pass
 * handing back the screen for the next, until QuitFlag is set or no screen is left;
 * ShutdownProgram then frees what was loaded and saves the settings. The order inside StartProgram
 * matters, because later steps depend on DedicatedMode and StartWindowed. Below 2, DedicatedMode
 * means graphics and controllers; 2 means a host window without them; from 3 on there is no
 * window.
 */
#include "frame/win_main.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/debug_log.h"
#include "frame/card_config.h"
#include "frame/command_line.h"
#include "frame/config_file.h"
#include "frame/crc.h"
#include "frame/display_modes.h"
#include "frame/file_helpers.h"
#include "frame/fixed_point.h"
#include "frame/frame_clock.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/pixel_format.h"
#include "frame/mouse_clip.h"
#include "frame/screen.h"
#include "frame/start_argument.h"
#include "frame/update_config.h"
#include "frame/config_keys.h"
#include "graphics/cone_tables.h"
#include "graphics/d3d_device.h"
#include "graphics/fog.h"
#include "graphics/backdrop_stack.h"
#include "graphics/frame_begin.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/object_file.h"
#include "graphics/particles.h"
#include "graphics/screenshot.h"
#include "graphics/shared_textures.h"
#include "graphics/view.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "input/head_tracker.h"
#include "net/host_services.h"
#include "net/http_download.h"
#include "physics/car_tables.h"
#include "input/force_curves.h"
#include "physics/tyre_grip.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/gpu_device.h"
#include "platform/instance_link.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "race/session_services.h"
#include "race/game_session.h"
#include "remote/tessel.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/intro_screen.h"
#include "screens/player_profile.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/interface_colours.h"
#include "ui/colours.h"
#include "ui/language.h"
#include "ui/message_lines.h"
#include "ui/soft_fill.h"
#include "ui/ui_elements.h"
#include "world/env_texture.h"
#include "world/world.h"

void (*InstanceRequestHook)(const char* request, char* answer, int size) = HandleInstanceRequest;

// Found once at the start. While it is set, this copy starts no instance link of its own and shows
// a warning on the first screen.
static int OtherCopyRunning = 0;

// Gives "0.5V2". It has to run before ReadUpdateConfig, which compares this text with the version
// in its file.
void BuildVersionText() { snprintf(VersionText, sizeof VersionText, "%d.%d%c%d", 0, 5, 'V', 2); }

void SaveConfig() {
  WriteConfigFile();
  WriteCardConfig();
  SaveInterfaceColours();
  PlayerProfile::Save();
}

// StartProgram starts the controllers only in these modes, so only then are they released.
void FreeControllers() {
  if (DedicatedMode < 2) ReleaseControllers();
}

// Brings back the default rounding mode and exception state of the C library. StartProgram does
// this before the force curves are built and again before the default view is set.
static void ResetFloatingPoint() { fesetenv(FE_DFL_ENV); }

// A start-up failure: the box, then the program ends with a failure status.
static int EndWithError(const char* text) {
  ShowErrorBox(text);
  return 1;
}

static int EndWithWarning(const char* text, const char* caption) {
  MessageBoxA(MainWindow, text, caption, MB_OK | MB_ICONWARNING);
  return 1;
}

// Tests that a file can be made and deleted in a data folder.
static int ProbeFolder(const char* folder, int* minutes) {
  char path[260];
  snprintf(path, sizeof path, "%s\\file.fl", folder);
  FILE* f = OpenFile(path, "wb");
  if (!f) return 0;
  fclose(f);
  // Read before the file is deleted. The time of a file made just now serves as the present time,
  // which StartProgram keeps in StartTimeMinutes.
  if (minutes) *minutes = (int)FileTimeMinutes(path);
  DeleteFileA(path);
  return 1;
}

static int ContentTest() {
  char path[260];
  char text[300];
  // The pass with i = -1 tests "data\skins\HEL_DEFAULT.jpg", which belongs to no car, so it skips
  // the engine file. The first missing file ends the test, with its path in the box.
  for (int i = -1; i < CAR_COUNT; ++i) {
    const char* code = i < 0 ? "HEL" : CarTable[i].Code;
    snprintf(path, sizeof path, "data\\skins\\%s_%s.jpg", code, "DEFAULT");
    if (!FileExists(path)) {
      snprintf(text, sizeof text, "%s %s", "Could not open file :", path);
      ShowErrorBox(text);
      return 0;
    }
    if (i < 0) continue;
    snprintf(path, sizeof path, "data\\engine\\%s_default.eng", code);
    if (!FileExists(path)) {
      snprintf(text, sizeof text, "%s %s", "Could not open file :", path);
      ShowErrorBox(text);
      return 0;
    }
  }
  return 1;
}

// The refresh rate is an upper limit, not an exact match: a wanted 75 accepts modes of 60 and 75
// but not one of 85. Depth, width and height must be equal.
static int ModeMatches(const DisplayModeRecord& m, int is16, int refresh, int w, int h) {
  return m.reserved == 0 && (int)m.is16Bit == is16 && (int)m.refreshRate <= refresh && (int)m.width == w &&
         (int)m.height == h;
}

static void ChooseDisplayMode() {
  if (DedicatedMode >= 2) {
    // A size of 0 by 0 also makes FramePass set NoRenderFlag.
    DisplayWidth = DisplayHeight = 0;
    ChosenModeIndex = 0;
    return;
  }
  const AdapterRecord* adapter = AdapterCount > 0 ? &AdapterTable[CurrentAdapterIndex] : nullptr;
  // Width and height both 0 mean that no mode has been chosen yet, so the desktop's own mode is
  // taken when it is known.
  if (Config::ScreenInfo.Width == 0 && Config::ScreenInfo.Height == 0) {
    if (adapter && adapter->desktopMode.Width > 0 && adapter->desktopMode.Height > 0) {
      const GpuDisplayMode& d = adapter->desktopMode;
      int is16 = d.Format == 23 || d.Format == 24 || d.Format == 25;
      Config::ScreenInfo = {is16, (int)d.RefreshRate, (int)d.Width, (int)d.Height};
      // The last value, -1, means no mode found yet; the loop below fills in the index when the
      // adapter lists a matching mode.
      QuickModes[3] = {(uint16_t)is16, (int)d.Width, (int)d.Height, (int)d.RefreshRate, -1};
    } else {
      // A refresh rate of 0 matches only modes that report 0; if there is none, the fallback
      // further down picks a mode.
      Config::ScreenInfo = {1, 0, 1024, 768};
    }
  }
  int chosen = -1;
  int count = adapter ? adapter->modeCount : 0;
  for (int i = 0; i < count; ++i) {
    const DisplayModeRecord& m = adapter->modes[i];
    for (QuickMode& q : QuickModes)
      if (ModeMatches(m, q.Is16Bit, q.Refresh, q.Width, q.Height)) q.ModeIndex = i;
    // The search does not stop at a match, so the last mode that fits wins.
    if (ModeMatches(m, Config::ScreenInfo.Is16Bit, Config::ScreenInfo.Refresh, Config::ScreenInfo.Width, Config::ScreenInfo.Height)) chosen = i;
  }
  // The configured mode is not on offer. Mode 0 is the first substitute, replaced by the last
  // 16-bit mode of 1024 x 768 at no more than 100 Hz if there is one. ScreenInfo is changed along
  // with it, so the settings saved later name the mode really used. Without a mode list the index
  // stays -1 and the configured size is kept.
  if (chosen < 0 && count > 0) {
    chosen = 0;
    const DisplayModeRecord& m0 = adapter->modes[0];
    Config::ScreenInfo = {m0.is16Bit, m0.refreshRate, (int)m0.width, (int)m0.height};
    for (int i = 0; i < count; ++i) {
      const DisplayModeRecord& m = adapter->modes[i];
      if (m.reserved == 0 && m.is16Bit && m.refreshRate <= 100 && m.width == 1024 && m.height == 768) {
        chosen = i;
        Config::ScreenInfo = {m.is16Bit, m.refreshRate, (int)m.width, (int)m.height};
      }
    }
  }
  ChosenModeIndex = chosen;
  DisplayWidth = Config::ScreenInfo.Width;
  DisplayHeight = Config::ScreenInfo.Height;
  // Leaves room on the desktop around a window. On a desktop of 1024 x 768 a size of 1024 x 768
  // shrinks to 896 x 672. The two sides are limited separately, so the proportions can change;
  // ScreenInfo keeps the full size.
  if (StartWindowed) {
    if (DesktopWidth > 0 && DisplayWidth > DesktopWidth - 128) DisplayWidth = DesktopWidth - 128;
    if (DesktopHeight > 0 && DisplayHeight > DesktopHeight - 96) DisplayHeight = DesktopHeight - 96;
  }
}

// Screens close themselves once the exit is requested; a screen that cannot
// (nothing is drawn on a host without window, so no screen builds its frame)
// must not keep the program alive: the loop ends 3 s after the request.
static uint32_t ExitRequestTime = 0;
// Tells a request already timed from a new one, since 0 is a valid clock value. It is cleared when
// the request is withdrawn, so a later one gets its full 3 s.
static int ExitRequestSeen = 0;
static void CheckExitDeadline() {
  if (!ExitState) {
    ExitRequestSeen = 0;
    return;
  }
  uint32_t now = TimeGetTime();
  if (!ExitRequestSeen) {
    ExitRequestSeen = 1;
    ExitRequestTime = now;
  } else if (now - ExitRequestTime > 3000) {
    RequestQuit();
  }
}

static void PumpMessages() {
  PollInstanceLink(InstanceRequestHook);
  WindowMessage m;
  while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
}

// The view of start-up: from (10, 10, 3) m looking back along (10, 10, 5), in
// the configured ground and sky colours.
static void SetDefaultView() {
  // Positions are fixed-point numbers with 65536 to the metre, so 10 << 16 is 10 m.
  FixedVec direction;
  GetNormalisedFixedVec(FixedVec{10 << 16, 10 << 16, 5 << 16}, direction);
  View& view = *CurrentView;
  view.Init(FixedVec{10 << 16, 10 << 16, 3 << 16}, direction, 1 << 16, 10 << 16, FixedVec{32768, -65536, 2 << 16});
  view.GroundColour = Config::Ground;
  view.SkyHighColour = Config::SkyHigh;
  view.SkyLowColour = Config::SkyLow;
}

// Runs one frame and returns the screen for the next, or null when the program is to end. The
// clock moves on and the element list is emptied first, then the screen's Frame runs, and
// DrawInterface draws after it. Changes of display mode and controller restarts are only noted
// while the screens run and are carried out at the end, when no frame is being drawn.
Screen* FramePass(Screen* top) {
  StepFrameRandom();
  if (DedicatedMode == 2) UpdateHostWindow();
  AdvanceFrameClock();
  UpdateFlashingColours(GameTime);
  FrameBegun = 0;
  ResetElements();
  // Set anew in each pass, so a step that turned drawing off affects only the rest of its own
  // frame.
  NoRenderFlag = (DedicatedMode >= 2 || DisplayWidth == 0 || DisplayHeight == 0) ? 1 : 0;
  if (PixelFormatChanged()) SelectPixelFormatCallbacks(BackBufferDesc.Format);
  if (SpecialTexturesClearRequest) {
    ClearSpecialTextures();
    SpecialTexturesClearRequest = 0;
  }
  if (!NoRenderFlag) BeginFrameWithBackdrop();
  if (DedicatedMode >= 2) {
    LodDistanceScale = 1.0f;
  } else {
    // A wider picture or a higher UserLOD gives a smaller scale: a width of 2048 with UserLOD 1
    // gives 0.5. Without WidthAffectsLOD only UserLOD counts.
    LodDistanceScale = Config::WidthAffectsLOD && DisplayWidth > 0 ? 1024.0f / ((float)DisplayWidth * Config::UserLOD)
                                                          : 1.0f / Config::UserLOD;
  }
  if (DisplayWidth == 0 || DisplayHeight == 0) {
    TextWidthFactor = 1.0f;
  } else {
    float a = (float)DisplayWidth / (float)DisplayHeight;
    // Three screens side by side count as one, so that text is not narrowed for the full width.
    if (TripleScreenFlag) a /= 3.0f;
    // Narrows text on pictures wider than 4:3 and never widens it. At 1920 x 1080 the ratio is
    // 1.778, the root about 0.866 and the factor about 0.82; at 4:3 or narrower it is about 0.95.
    float f = std::sqrt(1.333f / a);
    TextWidthFactor = (f < 1.0f ? f : 1.0f) * 0.95f;
  }
  MessageAreaTop = -1.0f;
  Tessel::Poll();  // the remote controller's packets, before the screens run
  Screen* next = top->Frame(top);
  PollControlsWhenIdle();
  if (!NoRenderFlag) {
    // FrameBegun was cleared at the top of the pass; if it is still 0, neither the backdrop nor
    // the screen has begun the frame, and a plain clear does it.
    if (!FrameBegun) BeginFrameWithClear();
    DrawInterface();
    if (FrameCallback) FrameCallback(FrameCallbackArg);
    // The flag is tested again before each step, so that a step which sets it stops the rest of
    // the drawing.
    if (!NoRenderFlag) EndRenderFrame();
    if (!NoRenderFlag) UnlockBackBuffer();
    if (!NoRenderFlag && ScreenshotRequest) {
      // Cleared first, so one request gives one picture. Number 12 is saved as "kvo_00000012.bmp",
      // and the count goes up for the next.
      ScreenshotRequest = 0;
      char path[64];
      snprintf(path, sizeof path, "data\\shots\\kvo_%.8d.bmp", ScreenshotNumber);
      ++ScreenshotNumber;
      SaveScreenshot(path);
    }
    if (!NoRenderFlag) ShowFrame();
  }
  if (!next) RequestQuit();
  else if (MusicOn) UpdateMusicStream();
  // Done before the messages are pumped, so that wheel movement arriving now is kept for the next
  // pass.
  ClearWheelFlags();
  if (!QuitFlag) PumpMessages();
  CheckExitDeadline();
  if (PendingModeIndex >= 0) {
    // Nothing is done when the program already runs full screen in that mode. Either way the
    // request goes back to -1, which means none.
    if (StartWindowed || PendingModeIndex != ChosenModeIndex) SetFullScreenMode(PendingModeIndex);
    PendingModeIndex = -1;
  }
  // Handled after the full-screen request, so when both are waiting the program ends up in a
  // window.
  if (PendingWindowed) {
    if (!StartWindowed) SetWindowedMode();
    PendingWindowed = 0;
  }
  if (ControllerRestartRequest) {
    ControllerRestartRequest = 0;
    StartControllers();
  }
  return next;
}

// Runs only after a complete start, because WinMain returns early without a first screen; failed
// starts free their own parts. The settings are saved after the subsystems are released, and the
// instance link stays open until that is done and the window is gone.
void ShutdownProgram() {
  WriteDebugLog("shutting down");
  DeleteFileA("data\\spr\\temp_spr.spr");
  DeleteFileA("data\\mpr\\temp_mpr.mpr");
  Tessel::Shutdown();
  StopDownloads();
  delete CurrentWorld;
  // Keeps the steps below from finding a pointer to the deleted world.
  CurrentWorld = nullptr;
  WriteDebugLog("free objects");
  FreeVehicleObjects();
  WriteDebugLog("free languages");
  FreeLanguage();
  WriteDebugLog("free controllers");
  FreeControllers();
  WriteDebugLog("clear light map");
  FreeEnvTexture();
  WriteDebugLog("close sound");
  SoundShutdown();
  if (HeadTrackerState == 0) {
    WriteDebugLog("close TrackIR");
    TrackIRShutdown();
  }
  WriteDebugLog("free humans");
  HumanSystem::Free();
  WriteDebugLog("free font");
  FreeFont();
  WriteDebugLog("free helmet");
  FreeHelmet();
  WriteDebugLog("free host list");
  FreeHostList();
  WriteDebugLog("kill graphics");
  KillGraphics();
  if (DedicatedMode < 2) {
    WriteDebugLog("save calibrations");
    SaveCalibrationAtShutdown();
  }
  WriteDebugLog("save controls");
  SaveControlsAtShutdown();
  WriteDebugLog("save config");
  SaveConfig();
  WriteDebugLog("free mouse");
  FreeMouse();
  WriteDebugLog("EXIT");
  DestroyMainWindow();
  StopInstanceLink();
}

// Brings up every subsystem in order and returns the exit status. *first stays null whenever the
// program is to end, even with status 0, as when a file was handed over or a running copy was
// stopped; WinMain therefore tests the screen and not the status.
int StartProgram(void* instance, const char* commandLine, int showCommand, Screen** first) {
  *first = nullptr;
  // 1. Another copy of this program run by this user from this folder?
  OtherCopyRunning = FindRunningCopy();
  BuildVersionText();
  if (!HandleStartArgument(commandLine)) return 0;
  if (!OtherCopyRunning) StartInstanceLink();

  // Comes after HandleStartArgument, so a copy that only hands over its file and ends does not
  // reset the log.
  ResetDebugLog();
  LogVersion();

  WriteDebugLogF("timer resolution %d ms", TimeGetMinPeriod());
  int period = TimeGetMinPeriod();
  // The shortest period the system offers is asked for, but never less than 1 ms.
  if (!TimeBeginPeriod(period < 1 ? 1 : period)) return EndWithError("Could not set time period");
  FillClockCorrectionPeriods();

  PlayerProfile::SetDefaultSkins();
  PlayerProfile::SetRegionalDefaults();

  WriteDebugLog("read config");
  ReadConfigFile();
  ReadCardConfig();
  LoadInterfaceColours();
  ReadUpdateConfig();
  ResetTextTable();

  WriteDebugLog("get command line");
  // An argument already taken as a file is not read again as command-line options.
  if (FileRequestKind == FILE_REQUEST_NONE && commandLine && *commandLine) {
    ParseCommandLine(commandLine);
    // StartMode 0 marks a command line that could not be accepted, with the reason in
    // CommandLineMessage. Mode 4 only stops the running copy, and the exit status tells whether
    // that worked.
    if (StartMode == 0) return EndWithError(CommandLineMessage);
    if (StartMode == 4) return StopRunningCopy() ? 0 : 1;
  }
  if (DedicatedMode >= 2) StartWindowed = 1;

  int minutes = 0;
  // Probed before the other folders because they all lie inside it.
  if (!ProbeFolder("data", &minutes))
    return EndWithWarning("Is KVO correctly installed on a hard drive?", "Could not write to data folder");
  StartTimeMinutes = minutes;

  if (!ContentTest()) return 1;

  if (DedicatedMode < 2) {
    WriteDebugLog("preinit d3d");
    int r = PreInitialiseD3D(CardConfig::UseHVS, CardConfig::ZBDSelect, Config::HazeEffect, Config::VerticalSync,
                             CardConfig::AdapterSelect);
    if (r == -2) return EndWithWarning("Probable error in graphics driver", "Could not detect any suitable screen modes");
    if (r == -1) return EndWithWarning("DirectX 8.1 or later is required", "Could not pre-initialise D3D");
    // A non-zero answer means a window is not possible, and the program starts full screen
    // instead.
    if (StartWindowed && CheckWindowedMode()) StartWindowed = 0;
    if (CardConfig::UseHVS) CardConfig::SimpleTrack = 0;
  }

  static const char* const Folders[] = {"drv", "spr", "mpr", "knw", "raf", "layout", "skins_x", "views", "shots"};
  for (const char* folder : Folders) {
    char logical[64];
    snprintf(logical, sizeof logical, "data\\%s", folder);
    if (ProbeFolder(logical, nullptr)) continue;
    // A folder that cannot be used is created and probed once more, so a folder that exists but
    // cannot be written to ends the start as well.
    if (!CreateDirectoryA(logical) || !ProbeFolder(logical, nullptr))
      return EndWithWarning("Is KVO correctly installed on a hard drive?", "Could not create a data folder");
  }

  if (Config::PlyName[0]) PlayerProfile::Load(1);

  // The desktop's size (read here, once the command line has said whether there is a display at all).
  if (DedicatedMode < 2) PlatformDesktopSize(&DesktopWidth, &DesktopHeight);
  // Needs the desktop size read just above and the final value of StartWindowed, since both limit
  // the size of a window.
  ChooseDisplayMode();

  RegisterMessageHandlers();
  if (DedicatedMode < 3) {
    // The last argument is 1 for the host window of DedicatedMode 2.
    if (!CreateMainWindow(instance, showCommand, DedicatedMode == 2)) return EndWithError("Could not create window");
    ErrorBoxOwner = MainWindow;
    if (DedicatedMode < 2) {
      WriteDebugLog("init controllers");
      SetDefaultControls();
      ResetAxisCalibration();
      StartControllers();
    }
  }

  BuildCrcTable();
  InitTextPalette();
  if (DedicatedMode >= 2) InitHostWindow();

  WriteDebugLog("load bans");
  LoadBans();
  InitDownloadLocks();

  WriteDebugLog("load font");
  // From here on a failing step must free what was loaded before it, the font included, because
  // ShutdownProgram does not run after a failed start.
  if (!LoadFont("data\\abc\\kvo.abc")) return EndWithError("Could not load font");
  InitConeTables();
  if (DedicatedMode == 2) PaintHostWindow();

  if (DedicatedMode < 2) {
    if (!StartGraphics()) {
      FreeFont();
      return EndWithError("Could not initialise graphics");
    }
    CheckGraphicsCaps();
    if (!SetUpSharedTextures()) {
      KillGraphics();
      FreeFont();
      return EndWithError("Could not set up textures");
    }
  }

  WriteDebugLog("create english file");
  WriteEnglishFile();
  if (LanguageName[0]) {
    WriteDebugLog("load language");
    LoadLanguage(LanguageName);
  }
  SelectTranslationCodePage();
  SelectKeyboardCodePage(0);

  WriteDebugLog("initialisations");
  ResetFloatingPoint();
  BuildForceCurves();
  TreeSway::Initialise();
  ClearParticles();
  LoadAINames();
  LoadFKeyMessages();

  if (DedicatedMode < 2) {
    WriteDebugLog("human system");
    if (!HumanSystem::Load(nullptr)) {
      KillGraphics();
      FreeFont();
      return EndWithError("Could not load humans");
    }
  }

  // The view's pixel rows, which the software fill clips to.
  SoftClipTop = 0;
  SoftClipBottom = DisplayHeight;
  Config::EdCharSize = 1;

  WriteDebugLog("tables");
  BuildTrigTables();
  InitFixedIdentity();
  BuildTyreGripTable();
  if (DedicatedMode < 2) {
    WriteDebugLog("helmet");
    LoadHelmet();
  }
  ClearBackdropStack();
  ResetFloatingPoint();
  SetDefaultView();

  WriteDebugLog("default light map");
  CreateFlatEnvTexture();

  WriteDebugLog("load objects");
  char failed[64];
  // On failure the name of the file that could not be opened is left in failed, for the box below.
  if (!LoadVehicleObjects(failed)) {
    KillGraphics();
    HumanSystem::Free();
    FreeFont();
    char text[300];
    snprintf(text, sizeof text, "%s %s", "Could not open file :", failed);
    return EndWithError(text);
  }

  if (DedicatedMode < 2) {
    EnableFog(0);
    SetFogRange(0xFFFFFFFFu, 2.0f, 4096.0f);
  }

  WriteDebugLog("start intro");
  Screen* top = IntroScreen::Create(nullptr);
  // The other copy was found at the very start, but the message has to wait for InitTextPalette,
  // which fills the colour used here.
  if (OtherCopyRunning) AddMessage("Warning : another instance of KVO is running", &TextPalette.LightRed, -1);
  // Full screen and window have separate option bits for holding the mouse. Without a window, from
  // DedicatedMode 3 on, nothing is clipped.
  if (MainWindow && (ScreenOptions & (StartWindowed ? CLIP_IN_WINDOW : CLIP_IN_FULL_SCREEN))) ClipMouse();

  WriteDebugLog("end of initialisation");
  // Started last, so the time spent loading does not count towards the first frame.
  StartFrameClock();
  *first = top;
  return 0;
}

int WinMain(void* instance, void*, const char* commandLine, int showCommand) {
  Screen* top = nullptr;
  const int status = StartProgram(instance, commandLine, showCommand, &top);
  if (!top) return status;
  while (!QuitFlag && top) top = FramePass(top);
  ShutdownProgram();
  return 0;
}

// KIVORA_GPU chooses how the program draws: "window" (the default), "headless"
// (an off-screen OpenGL surface) or "recording" (nothing is drawn; for tests).
static void ChooseGpuBackend() {
  const char* choice = EnvironmentValue("KIVORA_GPU");
  // Without the variable the present choice stays; a value that is not known selects the window.
  if (!choice) return;
  if (strcmp(choice, "headless") == 0) GpuBackendChoice = GPU_BACKEND_HEADLESS;
  else if (strcmp(choice, "recording") == 0) GpuBackendChoice = GPU_BACKEND_RECORDING;
  else GpuBackendChoice = GPU_BACKEND_WINDOW;
}

int RunProgram(int argc, char** argv) {
  InstallExitSignals();
  ChooseGpuBackend();
  // Holds its own copy of the arguments, joined by single blanks, so wiping them in argv below
  // does not change what WinMain receives. An argument that itself contains blanks is not marked
  // in any way.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  // Other users can read the arguments: the passwords go once they are taken.
  ClearSecretArguments(argc, argv);
  return WinMain(nullptr, nullptr, line.c_str(), 1);
}
