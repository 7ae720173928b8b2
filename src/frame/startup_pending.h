// Start-up calls whose subsystems are being completed; each moves to its own
// header as it lands.
#pragma once
#include <cstdint>

#include "ui/colours.h"

void BuildTrigTables();
void InitFixedIdentity();

extern int ShowMessageHistory;
// The callers in text_commands.cpp pass 0 as connection for a chat line, -1 or -3 for a reply and
// -2 for the echo of a typed command.
void AddMessage(const char* text, Colour4* colour, int connection);

namespace Tessel {
void Shutdown();
}

// Configuration values.
extern int MinFrameTime, GameLimitFps, MinSleep, WidthAffectsLod, ScreenOptions, ScreenshotNumber;
extern float UserLod, EdCharSize;
struct ScreenInfoRecord {
  int Is16Bit, Refresh, Width, Height;
};
extern ScreenInfoRecord ScreenInfo;
extern char LanguageName[32];
extern char PlyName[24];
extern int UseHVS, ZBDSelect, HazeEffect, VerticalSync, AdapterSelect, SimpleTrack;

void ReadConfigFile();
void WriteConfigFile();
void ReadCardConfig();
void WriteCardConfig();
void ReadUpdateConfig();
void CheckGraphicsCaps();
int HandleStartArgument(int otherWindow, const char* commandLine);
int FileArgumentAccepted();
void ParseCommandLine(const char* commandLine);
const char* CommandLineErrorText();

// StartProgram ends the start on two results: -2, reported as no suitable screen modes, and -1,
// reported as a failed pre-initialisation. Every other value lets it go on.
int PreInitialiseD3D(int useHVS, int zbdSelect, int hazeEffect, int verticalSync, int adapter);
struct DisplayModeEntry {
  uint8_t Flag, Refresh;
  uint16_t Is16Bit;
  int Width, Height;
};
int AdapterModeCount();
const DisplayModeEntry* AdapterMode(int index);
int AdapterDesktop(int* width, int* height, int* refresh, int* format);
