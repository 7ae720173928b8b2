// Readers of the text configuration files: a key is found anywhere in the
// text as soon as the blank that ends it has been read, and its value is read
// right after it; everything else is skipped.
#pragma once
#include <cstdio>

#include "frame/config_keys.h"

enum { KEY_WINDOW_SIZE = 64 };

// The last 64 characters read, newest first.
struct KeyWindow {
  char Text[KEY_WINDOW_SIZE];
};
void ClearKeyWindow(KeyWindow* window);
void PushKeyWindow(KeyWindow* window, char c);

// Index of the first key in table order that ends the window (its last
// character, a blank, is the newest), count when none does. Case-sensitive.
int MatchKeyWindow(const char* window, const char* const* keys, int count);

// Zero-fills the buffer, then stores characters until a zero byte, CR, LF,
// the end of the file or size - 1 characters; a line end is consumed.
void ReadTextLine(FILE* file, char* buffer, int size);
// The same, but characters a file name may not hold are skipped uncounted.
void ReadFileNameLine(FILE* file, char* buffer, int size);
// "%d" / "%f" into value, then clamped; a failed read keeps the old value.
void ReadClampedInt(FILE* file, int* value, int min, int max);
void ReadClampedFloat(FILE* file, float* value, float min, float max);
// An int read without a range (kept within the int type).
void ReadRawInt(FILE* file, int* value);

// Reads the value of one key of the table by its kind.
void ReadConfigValue(FILE* file, const ConfigKey& key);

// Scans an open file for the keys; for each key found calls found(index,
// file, context), which reads the value.
void ScanKeyFile(FILE* file, const char* const* keys, int count,
                 void (*found)(int index, FILE* file, void* context), void* context);
