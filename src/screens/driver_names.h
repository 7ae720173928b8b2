// The names and figures of the 12 computer drivers that can join a race,
// kept in "data\misc\drv.nam".
#pragma once
#include <cstdint>

struct AINameEntry {
  char Name[24];       // always ended inside its field
  char ShortName[8];   // first 8 characters of the name in upper case; not ended when full
  uint8_t Figure;      // 0 man, 1 woman
  uint8_t Extra[3];    // kept as read
};
static_assert(sizeof(AINameEntry) == 36, "record layout");

enum { AI_NAME_COUNT = 12, AI_NAMES_VERSION = 246 };
extern AINameEntry AINames[AI_NAME_COUNT];

// "AI 1" .. "AI 12", each its own short name.
void SetDefaultAINames();
// Reads the names file; a missing, refused or damaged file gives the defaults.
void LoadAINames();
// 1 when written.
int SaveAINames();
void CopyNameUpper8(AINameEntry* entry);
// The name of computer driver index (0..11); empty outside the list.
const char* DriverName(int index);
// The names of a file image into out (12 entries): 1 when the image is a whole
// names file, else 0 and out unchanged.
int ReadAINamesImage(const void* image, int size, AINameEntry* out);
