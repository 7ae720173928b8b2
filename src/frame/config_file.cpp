/*
 * Loads the settings and later trims them to what the graphics device can do. ReadConfigFile gives
 * everything a default, lets ScanKeyFile call OnConfigKey at each key it finds, and then computes
 * the values that depend on others. ReadState carries the version and language findings from the
 * callback to the steps after the scan. ApplyGraphicsCaps has to run after ReadConfigFile, which
 * resets the limits it lowers.
 */
#include "frame/config_file.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "frame/config_language.h"
#include "frame/config_reader.h"
#include "frame/config_shared_values.h"
#include "frame/display_modes.h"
#include "frame/main_window.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "platform/files.h"
#include "platform/user_language.h"
#include "screens/custom_views.h"
#include "sound/sound_volumes.h"

using namespace Config;

void SetStrategyDefaults() { StrategyValues = StrategyRecord{50, 50, 30, 0}; }

// None of these has a row in ConfigKeys, so SetConfigDefaults does not reach them.
static void SetValuesWithoutKeys() {
  ChosenModeIndex = -1;
  InfoDisplay = 0;
  MenuFrameTime = 25;
  MaxTextureSize = 4096;
  DoubleColourMode = 1;
  MultiTextureMode = 1;
  CarDrawingFlag = 1;
  TextureLoadingFlag = 1;
  FrontEndOptionFlag = 0;
  for (QuickMode& q : QuickModes) q.ModeIndex = -1;
  ResetCustomViews();
}

static bool TakenOnlyAfterFirstRun(int index) {
  return index == CK_SELECTED_CAR || index == CK_MAP_NAME || index == CK_SETUP_NAME ||
         index == CK_COLOURS_NAME;
}

struct ReadState {
  char Version[8];
  bool LanguageRead;
};

static void OnConfigKey(int index, FILE* file, void* context) {
  ReadState* state = (ReadState*)context;
  const ConfigKey& key = ConfigKeys[index];
  if (index == CK_VERSION) {
    ReadTextLine(file, state->Version, sizeof state->Version);
  } else if (TakenOnlyAfterFirstRun(index)) {
    // An empty line is no value; during the first-start sequence the
    // defaults stay.
    char text[32];
    // The line is read even when its text is then dropped, so that the scan does not look for keys
    // inside it.
    if (key.Kind == KIND_NAME)
      ReadFileNameLine(file, text, key.Size);
    else
      ReadTextLine(file, text, key.Size);
    if (text[0] && FirstRun == 0) memcpy(key.Value, text, (size_t)key.Size);
  } else {
    ReadConfigValue(file, key);
    if (index == CK_EDITOR_OPTIONS) EditorOptions &= 0x818F;
    if (index == CK_LANGUAGE) state->LanguageRead = LanguageName[0] != 0;
  }
}

static void ChooseLanguage(bool fromFile) {
  if (!fromFile || !LanguageName[0]) {
    const char* name = LanguageForLangId(GetUserDefaultLangID());
    memset(LanguageName, 0, sizeof LanguageName);
    // A language without a table entry gives null and leaves the name empty, which stands for
    // English.
    if (name) strncpy(LanguageName, name, sizeof LanguageName - 1);
  }
  // English needs no language file.
  if (strcasecmp(LanguageName, "English") == 0) memset(LanguageName, 0, sizeof LanguageName);
}

void ReadConfigFile() {
  SetConfigDefaults();
  SetValuesWithoutKeys();
  ReadState state{};
  if (FILE* f = OpenFile("cfg.txt", "r")) {
    ScanKeyFile(f, ConfigKeyTexts(), CONFIG_KEY_COUNT, OnConfigKey, &state);
    fclose(f);
  }
  if (strcmp(state.Version, VersionText) != 0) WindowedLink = 1;
  // 0x24 is the primary language listed as Slovenski in LanguageChoices: for such a user a 0.5V
  // file loses its language and ChooseLanguage decides again.
  if (strcmp(state.Version, "0.5V") == 0 && (GetUserDefaultLangID() & 0x3FF) == 0x24) {
    memset(LanguageName, 0, sizeof LanguageName);
    state.LanguageRead = false;
  }

  LodDistanceScale = 1.0f / UserLOD;
  DetailDistanceFactor = 1.0f / UserLOD;
  const float pi = 3.14159265358979f;
  // With a Driver FOV of 90 the half angle is 45 degrees, so the factor is 2 * 1 = 2.
  FovFactor = 2.0f * std::tan(pi / 360.0f * DriverFOV);
  EditorFovFactor = 2.0f * std::tan(pi / 360.0f * EditorFOV);

  ChooseLanguage(state.LanguageRead);

  SetMusicVolume(Music);
  SetInterfaceVolume(Beeps);
  SetCarSoundVolume(CarV);
  ShadowTextureSize = ShadowMode == 1 ? 32 : 64;
}

void ApplyGraphicsCaps(const GraphicsCapsSummary& caps) {
  int maxSize = caps.MaxTextureWidth < caps.MaxTextureHeight ? caps.MaxTextureWidth
                                                             : caps.MaxTextureHeight;
  WriteDebugLogF("max texture size %d", maxSize);
  auto can = [](int yes) { return yes ? "can" : "can't"; };
  WriteDebugLogF("%s do shadows", can(caps.CanShadow));
  WriteDebugLogF("%s use 2x tex", can(caps.Can2x));
  WriteDebugLogF("%s do multi tex", can(caps.CanMultiTexture));
  WriteDebugLogF("%s use dynamic tex", can(caps.CanDynamicTexture));
  WriteDebugLogF("%s use compressed tex", can(caps.CanCompressedTexture));
  // A device limit of 2048 by 1024 lowers the starting 4096 to 1024; a limit of 8192 leaves 4096.
  if (maxSize < MaxTextureSize) MaxTextureSize = maxSize;
  if (!caps.CanShadow) ShadowMode = 0;
  if (!caps.Can2x) DoubleColourMode = 0;
  if (!caps.CanMultiTexture) MultiTextureMode = 0;
  // Worked out again because ShadowMode may just have become 0, which turns a size of 32 into 64.
  ShadowTextureSize = ShadowMode == 1 ? 32 : 64;
  if (!caps.CanCompressedTexture) HalfTexRes = 1;
}
