/*
 * Finds keys in a text file and parses the values behind them. ScanKeyFile feeds the characters
 * one at a time into a KeyWindow and, when the newest ones spell a key, calls the callback, which
 * continues reading at the same file position and can use ReadConfigValue for that. A number that
 * cannot be parsed leaves the old value as the starting point, so defaults have to be set before
 * the scan.
 */
#include "frame/config_reader.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "frame/protected_values.h"

void ClearKeyWindow(KeyWindow* window) { memset(window->Text, 0, sizeof window->Text); }

// The newest character comes first: after "Show FPS " the window begins with " SPF wohS". The
// ranges overlap, which is why this is memmove and not memcpy.
void PushKeyWindow(KeyWindow* window, char c) {
  memmove(window->Text + 1, window->Text, KEY_WINDOW_SIZE - 1);
  window->Text[0] = c;
}

int MatchKeyWindow(const char* window, const char* const* keys, int count) {
  // Keys end in a blank, so after another character no search is needed. Returning count means no
  // match.
  if (window[0] != ' ') return count;
  for (int i = 0; i < count; ++i) {
    const char* key = keys[i];
    int n = (int)strlen(key);
    if (n == 0 || n > KEY_WINDOW_SIZE) continue;
    // Compares the key from its last character backwards, so it may stand anywhere in a line.
    int j = 0;
    while (j < n && key[n - 1 - j] == window[j]) ++j;
    if (j == n) return i;
  }
  return count;
}

// The characters that may not stand in a file name.
static bool IsFileNameChar(int c) { return c && !strchr("\\/:*?\"<>|", c); }

// Stops at the end of the line or after size - 1 kept characters; the rest of a longer line stays
// in the file for the scan. Clearing the buffer first supplies the terminator.
static void ReadLine(FILE* file, char* buffer, int size, bool fileNameOnly) {
  if (size <= 0) return;
  memset(buffer, 0, (size_t)size);
  int n = 0;
  while (n < size - 1) {
    int c = fgetc(file);
    if (c == EOF || c == 0 || c == '\r' || c == '\n') break;
    if (fileNameOnly && !IsFileNameChar(c)) continue;
    buffer[n++] = (char)c;
  }
}

void ReadTextLine(FILE* file, char* buffer, int size) { ReadLine(file, buffer, size, false); }
void ReadFileNameLine(FILE* file, char* buffer, int size) { ReadLine(file, buffer, size, true); }

// Numbers too large for an int are taken as the nearest int, so that a
// clamp sees them on the right side of the range.
static bool ReadLong(FILE* file, long long* value) {
  long long v = 0;
  if (fscanf(file, "%lld", &v) != 1) return false;
  *value = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v;
  return true;
}

// The limits apply even when no number was found. A Car Colour of 300 becomes 255.
void ReadClampedInt(FILE* file, int* value, int min, int max) {
  long long v = 0;
  if (ReadLong(file, &v)) *value = (int)v;
  if (*value < min) *value = min;
  if (*value > max) *value = max;
}

void ReadClampedFloat(FILE* file, float* value, float min, float max) {
  float v = 0;
  // "nan" parses as a float but would pass every clamp: treat it as unread.
  if (fscanf(file, "%f", &v) == 1 && !std::isnan(v)) *value = v;
  if (*value < min) *value = min;
  if (*value > max) *value = max;
}

void ReadRawInt(FILE* file, int* value) {
  long long v = 0;
  if (ReadLong(file, &v)) *value = (int)v;
}

static void ReadColour(FILE* file, Colour4* colour) {
  // Starting from the present colour lets a value with only two numbers keep the old blue.
  int rgb[3] = {colour->R, colour->G, colour->B};
  for (int& c : rgb) {
    long long v = 0;
    if (!ReadLong(file, &v)) break;
    c = (int)v;
  }
  *colour = Colour4{ClampColourByte(rgb[0]), ClampColourByte(rgb[1]), ClampColourByte(rgb[2]),
                    colour->Extra};
}

static void ReadMode(FILE* file, ScreenModeInfo* mode) {
  int* fields[4] = {&mode->Is16Bit, &mode->Refresh, &mode->Width, &mode->Height};
  for (int* f : fields) {
    long long v = 0;
    if (!ReadLong(file, &v)) break;
    *f = (int)v;
  }
}

// A password: its protected form is longer than the plain field, so the line
// is read at the protected form's own length and told apart by its marker.
static void ReadProtected(FILE* file, char* value, int size) {
  char line[PROTECTED_TEXT_MAX];
  ReadTextLine(file, line, sizeof line);
  memset(value, 0, (size_t)size);
  if (IsProtectedForm(line)) {
    // Clearing again makes a failed conversion end as an empty password, whatever was written
    // before the failure.
    if (!UnprotectText(line, value, size)) memset(value, 0, (size_t)size);
  } else {
    strncpy(value, line, (size_t)size - 1);
  }
}

void ReadConfigValue(FILE* file, const ConfigKey& key) {
  switch (key.Kind) {
    case KIND_VERSION:
      break;
    case KIND_INT:
      ReadClampedInt(file, (int*)key.Value, (int)key.Min, (int)key.Max);
      break;
    case KIND_FLOAT2:
    case KIND_FLOAT3:
      ReadClampedFloat(file, (float*)key.Value, (float)key.Min, (float)key.Max);
      break;
    case KIND_BYTE: {
      // Clamped as an int, because 300 put into a byte first would wrap to 44; this way a Fuel
      // Start of 300 becomes 100.
      int v = *(uint8_t*)key.Value;
      ReadClampedInt(file, &v, (int)key.Min, (int)key.Max);
      *(uint8_t*)key.Value = (uint8_t)v;
      break;
    }
    case KIND_RAW:
      ReadRawInt(file, (int*)key.Value);
      break;
    case KIND_TEXT:
      ReadTextLine(file, (char*)key.Value, key.Size);
      break;
    case KIND_NAME:
      ReadFileNameLine(file, (char*)key.Value, key.Size);
      break;
    case KIND_PROTECTED:
      ReadProtected(file, (char*)key.Value, key.Size);
      break;
    case KIND_COLOUR:
      ReadColour(file, (Colour4*)key.Value);
      break;
    case KIND_MODE:
      ReadMode(file, (ScreenModeInfo*)key.Value);
      break;
  }
}

void ScanKeyFile(FILE* file, const char* const* keys, int count,
                 void (*found)(int index, FILE* file, void* context), void* context) {
  KeyWindow window;
  ClearKeyWindow(&window);
  int c;
  while ((c = fgetc(file)) != EOF) {
    PushKeyWindow(&window, (char)c);
    int index = MatchKeyWindow(window.Text, keys, count);
    // What the callback reads never enters the window, so a value it consumes cannot be mistaken
    // for a key.
    if (index < count) found(index, file, context);
  }
}
