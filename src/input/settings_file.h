// Opening the controls' small settings files (calibration, controls and
// keyboard-steering files) with one way of refusing them.
#pragma once

struct BinaryFile;

enum { SETTINGS_MISSING = 0, SETTINGS_OPEN = 1, SETTINGS_REFUSED = -1 };

// Opens a file with its body loaded. A foreign or later file is refused with
// BinaryFile's own failure text and the path as a message line.
int OpenSettingsFile(BinaryFile* f, const char* path, const char* magic, int readerVersion, int* version);
// Refuses an opened file whose body is damaged or cut short (closing it).
int RefuseSettingsFile(BinaryFile* f, const char* path);
// Makes "data\misc" when it is missing; the savers call it.
void MakeMiscFolder();
