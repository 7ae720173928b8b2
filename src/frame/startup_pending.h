// Start-up calls whose subsystems are being completed; each moves to its own
// header as it lands.
#pragma once
#include <cstdint>

void BuildCrcTable();
void BuildTrigTables();
void InitFixedIdentity();
void InitTextPalette();
int FileTimeMinutes(const char* path);

struct Colour4 {
  uint8_t R, G, B, A;
};
extern Colour4 LightRed, LightYellow, LightBlue, Orange, Peach;
extern int ShowMessageHistory;
void AddMessage(const char* text, const Colour4* colour, int connection);
void ClearMessages();
void AddMessagePair(const char* text1, const char* text2, const Colour4* colour);
// The last message line added (for checks until the message lines land).
const char* LastMessageText();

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
extern int StartWindowed;                 // "Start Windowed "
extern float DriverFOV, WideFOV;          // "Driver FOV ", "Wide FOV "
extern int EnableDither, EnableMipFilter; // "Enable Dither ", "Enable Mip Filter "
extern float BiasMip;                     // "Bias Mip "
extern int ShowNames;                     // "Show Names "
// The file handed over at start or by a later copy: kind 1..4 and its name.
extern int FileRequestKind;
extern char FileRequestText[64];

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

