#include "ui/text_table.h"

#include <cstring>

TextKey TextTable[TEXT_KEY_COUNT] = {
#define TEXT_KEY(id, key, limit, english) {key, limit, 0, 0, 0, &TextSlots[id], english},
#define NUMBERED_TEXT(id, key, limit, number, english) {key, limit, number, 1, 0, &TextSlots[id], english},
#include "ui/text_table.inc"
#undef TEXT_KEY
#undef NUMBERED_TEXT
};

// Every slot starts at its English text, so a text read before the table is
// reset is still valid.
const char* TextSlots[TEXT_KEY_COUNT] = {
#define TEXT_KEY(id, key, limit, english) english,
#define NUMBERED_TEXT(id, key, limit, number, english) english,
#include "ui/text_table.inc"
#undef TEXT_KEY
#undef NUMBERED_TEXT
};

const char* NumberedEnglish[NUMBERED_TEXT_COUNT];
const char** NumberedTextSlots[NUMBERED_TEXT_COUNT];
TextKey* NumberedTextKeys[NUMBERED_TEXT_COUNT];

void LinkNumberedTexts() {
  for (TextKey& entry : TextTable) {
    if (!entry.Numbered || entry.Number >= NUMBERED_TEXT_COUNT) continue;
    NumberedEnglish[entry.Number] = entry.English;
    NumberedTextSlots[entry.Number] = entry.Slot;
    NumberedTextKeys[entry.Number] = &entry;
  }
}

// The numbered arrays are ready before main, like the table itself.
static const int NumberedLinked = (LinkNumberedTexts(), 1);

int FindTextKey(const char* key) {
  if (!key) return -1;
  for (int i = 0; i < TEXT_KEY_COUNT; i++)
    if (strcmp(TextTable[i].Key, key) == 0) return i;
  return -1;
}
