#include "frame/startup_pending.h"

#include <cstdio>

#include "platform/files.h"

void BuildCrcTable() {}
void BuildTrigTables() {}
void InitFixedIdentity() {}
void InitTextPalette() {}
int FileTimeMinutes(const char* path) {
  long m = 0;
  FileWriteMinutes(path, &m);
  return (int)m;
}

Colour4 LightRed = {250, 140, 120, 255};
Colour4 LightYellow = {255, 255, 128, 255};
Colour4 LightBlue = {128, 160, 255, 255};
Colour4 Orange = {255, 160, 0, 255};
Colour4 Peach = {255, 200, 160, 255};
int ShowMessageHistory = 0;
static char LastMessage[256] = "";
void AddMessage(const char* text, const Colour4*, int) { snprintf(LastMessage, sizeof LastMessage, "%s", text); }
void AddMessagePair(const char* text1, const char* text2, const Colour4* colour) {
  char line[256];
  snprintf(line, sizeof line, "%s %s", text1, text2);
  AddMessage(line, colour, -1);
}
const char* LastMessageText() { return LastMessage; }
void ClearMessages() { LastMessage[0] = 0; }
void Tessel::Shutdown() {}

int MinFrameTime = 10, GameLimitFps = 1, MinSleep = 1, WidthAffectsLod = 1, ScreenOptions = 0,
    ScreenshotNumber = 1;
float UserLod = 1.0f, EdCharSize = 1.0f;
ScreenInfoRecord ScreenInfo = {0, 0, 0, 0};
char LanguageName[32] = "";
char PlyName[24] = "";
int UseHVS = 1, ZBDSelect = 0, HazeEffect = 0, VerticalSync = 0, AdapterSelect = 0, SimpleTrack = 0;
int StartWindowed = 0;
float DriverFOV = 90.0f, WideFOV = 120.0f;
int EnableDither = 1, EnableMipFilter = 1;
float BiasMip = -2.0f;
int ShowNames = 0;
int FileRequestKind = 0;
char FileRequestText[64] = "";

void ReadConfigFile() {}
void WriteConfigFile() {}
void ReadCardConfig() {}
void WriteCardConfig() {}
void ReadUpdateConfig() {}
void CheckGraphicsCaps() {}
int HandleStartArgument(int, const char*) { return 1; }
int FileArgumentAccepted() { return 0; }
void ParseCommandLine(const char*) {}
const char* CommandLineErrorText() { return "Invalid command line"; }

