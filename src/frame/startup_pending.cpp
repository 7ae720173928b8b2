#include "frame/startup_pending.h"


void BuildTrigTables() {}
void InitFixedIdentity() {}

int ShowMessageHistory = 0;
void AddMessage(const char*, Colour4*, int) {}
void Tessel::Shutdown() {}

int MinFrameTime = 10, GameLimitFps = 1, MinSleep = 1, WidthAffectsLod = 1, ScreenOptions = 0,
    ScreenshotNumber = 1;
float UserLod = 1.0f, EdCharSize = 1.0f;
ScreenInfoRecord ScreenInfo = {0, 0, 0, 0};
char LanguageName[32] = "";
char PlyName[24] = "";
int UseHVS = 1, ZBDSelect = 0, HazeEffect = 0, VerticalSync = 0, AdapterSelect = 0, SimpleTrack = 0;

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

int PreInitialiseD3D(int, int, int, int, int) { return 0; }
static const DisplayModeEntry Modes[] = {{0, 60, 0, 1024, 768}, {0, 60, 1, 1024, 768}};
int AdapterModeCount() { return 2; }
const DisplayModeEntry* AdapterMode(int index) { return &Modes[index]; }
int AdapterDesktop(int*, int*, int*, int*) { return 0; }
