/*
 * Keeps the function-key texts in memory and moves them to and from their file. Loading from disk
 * and reading from a memory image share ReadBody, which picks the number of texts by version and
 * fills a local copy over the defaults, so a failed read leaves the target as it was.
 */
#include "screens/fkey_messages.h"

#include <cstring>

#include "frame/binary_file.h"
#include "input/settings_file.h"
#include "frame/text_helpers.h"

char FKeyMessages[FKeyMessageCount][FKeyMessageSize] = {};
int PendingFKeyMessage = 0;

namespace {

const char* const MessagesPath = "data\\misc\\fkeys.msg";
const char* const MessagesMagic = "ZNAINM";

// F1..F8, CTRL + F1..F12, ALT + F1..F4; the rest start empty.
const char* const DefaultTexts[24] = {
    ":)", ":-)", "good pass", "good race", "", "", "", "",
    ":)", "", "hi", "bye", "", "", "/w pb", "/w wr", "/press up", "/press down", "/press left", "/press right",
    "", "", "", "/exit"};

void Defaults(char (*out)[FKeyMessageSize]) {
  // Clears all 32 texts, so entries 24 to 31, which have no default, are empty.
  memset(out, 0, sizeof(char) * FKeyMessageCount * FKeyMessageSize);
  for (int i = 0; i < 24; ++i) CopyStringPadded(out[i], DefaultTexts[i], FKeyMessageSize);
}

int ReadBody(BinaryFile& f, int version, char (*out)[FKeyMessageSize]) {
  // Version 249 replaces texts 0 to 19, and 20 to 23 keep their defaults, such as "/exit" at 23.
  // An unlisted version gives 0 and fails.
  const int count = version == 250 ? 32 : version == 249 ? 20 : version == 248 ? 16 : 0;
  if (!count) return 0;
  char texts[FKeyMessageCount][FKeyMessageSize];
  Defaults(texts);
  for (int i = 0; i < count; ++i) {
    f.ReadBytes(texts[i], FKeyMessageSize);
    CopyStringPadded(texts[i], texts[i], FKeyMessageSize);  // ended inside the field, zeros after
  }
  if (f.PastEnd) return 0;
  memcpy(out, texts, sizeof texts);
  return 1;
}

}  // namespace

void SetDefaultFKeyMessages() { Defaults(FKeyMessages); }

int ReadFKeyMessagesImage(const void* image, int size, char (*out)[FKeyMessageSize]) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(image, size, &reserved, &version);
  // The size is tested first so that memcmp does not read beyond a short image.
  const int ok = size >= 8 && memcmp(image, MessagesMagic, 6) == 0 && ReadBody(f, version, out);
  f.Close();
  return ok;
}

void LoadFKeyMessages() {
  BinaryFile f;
  int reserved = 0, version = 0;
  // A failed open skips ReadBody; either failure ends in the defaults.
  if (!f.Open(nullptr, MessagesPath, MessagesMagic, &reserved, &version, FKEY_MESSAGES_VERSION, 0) ||
      !ReadBody(f, version, FKeyMessages))
    SetDefaultFKeyMessages();
  f.Close();
}

int SaveFKeyMessages() {
  MakeMiscFolder();
  BinaryFile f;
  if (!f.Create(nullptr, MessagesPath, MessagesMagic, 0, FKEY_MESSAGES_VERSION)) return 0;
  for (const char* text : FKeyMessages) f.WriteString(text, FKeyMessageSize);
  return f.Close();
}
