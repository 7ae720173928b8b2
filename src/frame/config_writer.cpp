/*
 * Turns the configuration table back into text. WriteConfigFile walks ConfigKeys in index order,
 * and WriteConfigValue prints each key followed by its value in the format its kind asks for. The
 * lines go to a ReplacingFile, begun before the first and finished after the last. A password that
 * cannot be protected does not stop the run; the failure is remembered and logged once.
 */
#include "frame/config_writer.h"

#include "frame/config_file.h"
#include "frame/config_shared_values.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "frame/protected_values.h"
#include "frame/replace_file.h"
#include "remote/tessel.h"
#include "screens/custom_views.h"

using namespace Config;

int WriteConfigValue(FILE* file, const ConfigKey& key) {
  fputs(key.Key, file);
  switch (key.Kind) {
    case KIND_VERSION:
      fprintf(file, "%s\n", VersionText);
      break;
    case KIND_INT:
    case KIND_RAW: {
      int value = *(const int*)key.Value;
      // An output the remote controller switched on is on for this run only.
      if ((key.Value == &Config::MovaraMode || key.Value == &Config::DialixMode) && value == 3) value = 0;
      // The remote controller's changes of the speed-up option are not kept.
      if (key.Value == &Config::MPSpeedupOpt && KeptSpeedupOption >= 0) value = KeptSpeedupOption;
      fprintf(file, "%d\n", value);
      break;
    }
    case KIND_FLOAT2:
      fprintf(file, "%.2f\n", *(const float*)key.Value);
      break;
    case KIND_FLOAT3:
      fprintf(file, "%.3f\n", *(const float*)key.Value);
      break;
    case KIND_BYTE:
      fprintf(file, "%d\n", *(const uint8_t*)key.Value);
      break;
    case KIND_TEXT:
    case KIND_NAME:
      // The precision bounds the read as well as the output: with a Size of 16 at most 15
      // characters are taken, even if no terminator is found.
      fprintf(file, "%.*s\n", key.Size - 1, (const char*)key.Value);
      break;
    case KIND_PROTECTED: {
      char stored[PROTECTED_TEXT_MAX];
      int ok = ProtectText((const char*)key.Value, stored, sizeof stored);
      fprintf(file, "%s\n", stored);
      return ok;
    }
    case KIND_COLOUR: {
      const Colour4* c = (const Colour4*)key.Value;
      fprintf(file, "%d %d %d\n", c->R, c->G, c->B);
      break;
    }
    case KIND_MODE: {
      const ScreenModeInfo* m = (const ScreenModeInfo*)key.Value;
      fprintf(file, "%d %d %d %d\n", m->Is16Bit, m->Refresh, m->Width, m->Height);
      break;
    }
  }
  return 1;
}

void WriteConfigFile() {
  // The view page and the mirror keys change the car's custom views too.
  SaveChangedCustomViews();
  ReplacingFile out;
  BeginReplacingFile(&out, "cfg.txt", "w");
  if (!out.File) return;
  // These assignments change the live settings, not only the file, and run after the open check,
  // so a failed open leaves them alone. A KeptSpeedupOption of 0 or more still wins when the value
  // is printed.
  if (MPSpeedupOverride != -1) MPSpeedupOpt = MPSpeedupOverride;
  // Mode 3 is the one the remote-control link sets for its session only.
  if (MovaraMode == 3) MovaraMode = 0;
  if (DialixMode == 3) DialixMode = 0;
  int protectedOk = 1;
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) {
    const ConfigKey& key = ConfigKeys[i];
    // The default goes to the file only; LanguageName itself stays empty.
    if (i == CK_LANGUAGE && !LanguageName[0]) {
      fprintf(out.File, "%sEnglish\n", key.Key);
      continue;
    }
    if (!WriteConfigValue(out.File, key)) protectedOk = 0;
  }
  if (!protectedOk) WriteDebugLog("could not protect the passwords : they were not saved");
  FinishReplacingFile(&out);
}
