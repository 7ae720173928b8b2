// Feeds arbitrary bytes to the reader of "cfg.txt" through an in-memory file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/config_reader.h"

static void OnKey(int index, FILE* file, void*) {
  ReadConfigValue(file, ConfigKeys[index]);
  if (index == CK_EDITOR_OPTIONS) Config::EditorOptions &= 0x818F;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    // No key file: protected values read as empty and nothing is made.
    setenv("KIVORA_SECRET_KEY_FILE", "/nonexistent/kivora_fuzz/secret.key", 1);
    ready = true;
  }
  SetConfigDefaults();
  if (size == 0) return 0;
  FILE* f = fmemopen((void*)data, size, "r");
  if (!f) return 0;
  ScanKeyFile(f, ConfigKeyTexts(), CONFIG_KEY_COUNT, OnKey, nullptr);
  fclose(f);
  // Every clamped value stays within its range ("Modem Type " starts below its
  // range until it is read).
  for (const ConfigKey& k : ConfigKeys) {
    int v = k.Kind == KIND_INT ? *(int*)k.Value : 0;
    if (k.Kind == KIND_INT && v != atoi(k.Default) && (v < k.Min || v > k.Max)) __builtin_trap();
    if ((k.Kind == KIND_TEXT || k.Kind == KIND_NAME || k.Kind == KIND_PROTECTED) &&
        strnlen((const char*)k.Value, (size_t)k.Size) >= (size_t)k.Size)
      __builtin_trap();
  }
  return 0;
}
