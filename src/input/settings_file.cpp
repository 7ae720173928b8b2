/*
 * Opens a settings file in two passes: a stream pass tests the header and yields the text of any
 * failure, then a second open loads the body for the caller to read. A caller that finds the body
 * bad hands the still open file to RefuseSettingsFile.
 */
#include "input/settings_file.h"

#include "frame/binary_file.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int OpenSettingsFile(BinaryFile* f, const char* path, const char* magic, int readerVersion, int* version) {
  if (!FileExists(path)) return SETTINGS_MISSING;
  int reserved = 0;
  if (const char* failure = f->OpenStream(nullptr, path, magic, &reserved, version, readerVersion)) {
    AddMessageLatin(failure, path, &LightRed);
    return SETTINGS_REFUSED;
  }
  // The same BinaryFile is opened again below, so the stream must be closed first.
  f->Close();
  if (!f->Open(nullptr, path, magic, &reserved, version, readerVersion, 0)) {
    AddMessageLatin("Could not open file :", path, &LightRed);
    return SETTINGS_REFUSED;
  }
  return SETTINGS_OPEN;
}

int RefuseSettingsFile(BinaryFile* f, const char* path) {
  f->Close();
  AddMessageLatin("File failed header check :", path, &LightRed);
  return SETTINGS_REFUSED;
}

void MakeMiscFolder() {
  // Each fails harmlessly when the folder is there.
  CreateDirectoryA("data");
  CreateDirectoryA("data\\misc");
}
