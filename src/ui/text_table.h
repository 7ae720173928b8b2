// The language table: 1,499 keys, each with a length limit, an English text
// and a slot through which every part of the program reads the current text.
#pragma once
#include <cstdint>

enum TextId : int {
#define TEXT_KEY(id, key, limit, english) id,
#define NUMBERED_TEXT(id, key, limit, number, english) id,
#include "ui/text_table.inc"
#undef TEXT_KEY
#undef NUMBERED_TEXT
  TEXT_KEY_COUNT
};

// Numbers 0..54 name the numbered texts between copies of the program.
constexpr int NUMBERED_TEXT_COUNT = 55;

struct TextKey {
  const char* Key;       // 11 characters, unique in the table
  uint8_t MaxLength;     // a text must be shorter than this
  uint8_t Number;        // number of a numbered text, else 0
  uint8_t Numbered;      // 1 for a numbered text
  uint8_t Reserved;
  const char** Slot;     // where the current text is read
  const char* English;   // the built-in text
};

extern TextKey TextTable[TEXT_KEY_COUNT];
// The current text of every key: English, or a text inside the loaded
// translation. Reading a text is one load: TextSlots[T_3a_entermsg].
extern const char* TextSlots[TEXT_KEY_COUNT];

// Numbered texts by number; null where a number is not used.
extern const char* NumberedEnglish[NUMBERED_TEXT_COUNT];
extern const char** NumberedTextSlots[NUMBERED_TEXT_COUNT];
extern TextKey* NumberedTextKeys[NUMBERED_TEXT_COUNT];

// Fills the three arrays above from the table.
void LinkNumberedTexts();

inline const char* Text(TextId id) { return TextSlots[id]; }

// Index of the entry with exactly this key (11 characters), or -1.
int FindTextKey(const char* key);
