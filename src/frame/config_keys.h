// The keys of "cfg.txt": one table gives each key's text, kind, value, range
// and default. The values are separate globals read directly by the code that
// uses them.
#pragma once
#include <cstdint>

#include "ui/colours.h"

// A display mode as "cfg.txt" keeps it: 16-bit flag, refresh, width, height.
struct ScreenModeInfo {
  int Is16Bit, Refresh, Width, Height;
};
// The four strategy values, kept together as one record of four bytes.
struct StrategyRecord {
  uint8_t FuelStart, FuelPit, TyreLimit, Strategy;
};

enum ConfigKind {
  KIND_VERSION,    // text of 8, compared with the program's version
  KIND_INT,        // clamped int
  KIND_FLOAT2,     // clamped float written with two decimals
  KIND_FLOAT3,     // clamped float written with three decimals
  KIND_BYTE,       // clamped int kept in one byte
  KIND_RAW,        // int without a range
  KIND_TEXT,       // rest of the line, at most Size - 1 characters
  KIND_NAME,       // as text, characters not allowed in file names dropped
  KIND_PROTECTED,  // a password: written only in protected form
  KIND_COLOUR,     // three ints: red, green, blue
  KIND_MODE,       // four ints: 16-bit flag, refresh, width, height
};

struct ConfigKey {
  const char* Key;  // ends in one blank
  ConfigKind Kind;
  void* Value;
  double Min, Max;
  int Size;  // bytes of a text value
  const char* Default;
};

enum { CONFIG_KEY_COUNT = 188 };
extern const ConfigKey ConfigKeys[CONFIG_KEY_COUNT];
// The key texts alone, in the same order, for MatchKeyWindow.
const char* const* ConfigKeyTexts();

// Positions of the keys that reading and writing treat specially.
enum ConfigKeyIndex {
  CK_VERSION = 0,
  CK_FIRST_RUN = 2,
  CK_MP_SPEEDUP_OPT = 28,
  CK_EDITOR_OPTIONS = 51,
  CK_SELECTED_CAR = 72,
  CK_MAP_NAME = 73,
  CK_SETUP_NAME = 75,
  CK_COLOURS_NAME = 76,
  CK_LANGUAGE = 89,
  CK_MOVARA_MODE = 175,
  CK_DIALIX_MODE = 180,
};

// The chosen translation, empty for English ("Language ").
extern char LanguageName[32];

namespace Config {
extern StrategyRecord StrategyValues;
extern int StartWindowed;
extern int FirstRun;
extern int ShowFPS;
extern int CustomTextures;
extern int AllowDrop;
extern int PlainSky;
extern int HazeEffect;
extern int MirrorInternal;
extern int ClocksInternal;
extern int ClocksExternal;
extern int CarColour;
extern int ControlType;
extern int SteerKB;
extern int NextShot;
extern float ThrBrkRate;
extern float KBSteerRate;
extern float KBReturnRate;
extern float KBFastMul;
extern float KBSlowMul;
extern float KBLimitMul;
extern int UpdatePath;
extern int FFStepNum;
extern float FFStrength;
extern int MPSpeedupOpt;
extern int AutoGetSkins;
extern int InstantLook;
extern int SteerLook;
extern float SteerLookAmount;
extern float SteerLookReduce;
extern float VPGTilt;
extern float VPGRight;
extern float VPGForward;
extern float VPGVertical;
extern float CameraDelay;
extern float MPDrawDist;
extern float DynamicLod;
extern float RubberLay;
extern float RubberDark;
extern float BiasMip;
extern float SunIntensity;
extern float UserLOD;
extern float MirrorLOD;
extern float SmokeLOD;
extern ScreenModeInfo ScreenInfo;
extern int TrackEdSpeed;
extern int ModelEdSpeed;
extern int EditorOptions;
extern int ScreenOptions;
extern Colour4 SunColour;
extern Colour4 SkyHigh;
extern Colour4 SkyLow;
extern Colour4 Ground;
extern Colour4 Background;
extern Colour4 BackTexture;
extern Colour4 CAWDash;
extern Colour4 HMDDash;
extern Colour4 CAQDash;
extern Colour4 SplitText;
extern Colour4 ClockText;
extern Colour4 ClockNeedle;
extern float DriverFOV;
extern float WideFOV;
extern float EditorFOV;
extern float EditorSoft;
extern float ViewHeight;
extern float ViewAngle;
extern float ViewDistance;
extern char SelectedCar[32];
extern char MapName[32];
extern char PlyName[24];
extern char SetupName[16];
extern char ColoursName[16];
extern int MasterPort;
extern int AutoKick;
extern int AddressName;
extern char ServerIP[16];
extern char ServerName[32];
extern char ServerPort[8];
extern char ServerPass[16];
extern char GameName[32];
extern char GameIP[16];
extern char GamePort[8];
extern char GamePass[16];
extern char GameAdmin[16];
extern char FindUser[24];
extern char UploadBandwidth[8];
extern char MusicPath[32];
extern int SetupIndex;
extern int ColoursIndex;
extern int Lighting;
extern int Flip;
extern int ConfigIndex;
extern float CombinedNonLinear;
extern float TurnCompensation;
extern float MouseNonLinear;
extern float SteerSmooth;
extern float SpeedSteerReductionWM;
extern float HalfReduceSpeedWM;
extern float SpeedSteerReductionKB;
extern float HalfReduceSpeedKB;
extern ScreenModeInfo InfoF9;
extern ScreenModeInfo InfoF10;
extern ScreenModeInfo InfoF11;
extern ScreenModeInfo InfoF12;
extern int DisableAnimView;
extern int DriverPosView;
extern int ShowNames;
extern int InternalShow;
extern int CheckpointText;
extern int ShiftIndicator;
extern int DigitalSpeedo;
extern int VirtualPedals;
extern int ShowMap;
extern int StartLights;
extern int RaceStart;
extern int SkillLevel;
extern int BlobSize;
extern int WindowedLink;
extern int LowResWheels;
extern int NoTrees;
extern int NoFlags;
extern int NoRubber;
extern float Music;
extern float Beeps;
extern float CarV;
extern float EchoB;
extern float SkidB;
extern float WindB;
extern float SoundDelay;
extern float MsgTextSize;
extern float CarShine;
extern int MusicChannel;
extern int EnableDither;
extern int EnableMipFilter;
extern int CompressedSkins;
extern int ShadowMode;
extern int WidthAffectsLOD;
extern int UseTrackLOD;
extern int VerticalSync;
extern int LagPrevent;
extern int MinFrameTime;
extern int GameLimitFPS;
extern int MinSleep;
extern int Debounce;
extern int HalfTexRes;
extern int DedicatedHost;
extern int AIUsePlySetup;
extern int AIUsePlyColours;
extern int MusicSetup;
extern int MusicGame;
extern int MusicReplay;
extern int SPRAutoSave;
extern int MPRAutoSave;
extern int MPRMessageBlock;
extern int Options;
extern int EdCharSize;
extern int MaxConns;
extern int ModemType;
extern int PacksPerSec;
extern int CarsInRace;
extern int CarsPerGuest;
extern int CarsPerHost;
extern int MinSkill;
extern int MPRules;
extern int MPFlags;
extern int SearchFlags;
extern int CarsY;
extern int CarsN;
extern int ConnToMaster;
extern int MovaraMode;
extern int MovaraDelay;
extern char MovaraIP[16];
extern char MovaraPort[8];
extern int MovaraID;
extern int DialixMode;
extern int DialixDelay;
extern char DialixIP[16];
extern char DialixPort[8];
extern int DialixID;
// The head tracker library's folder ("Head Tracker Path "): at most 255 characters, empty for none.
extern char HeadTrackerPath[512];
// The skin web server's host name ("Skin Server ") and the port of the HTTP
// downloads ("HTTP Port ", 1-65535).
extern char SkinServer[40];
extern int HttpPort;
}  // namespace Config

// Names the rest of the program uses for some of the values.
using Config::ScreenOptions;
using Config::StartWindowed;
inline int& ScreenshotNumber = Config::NextShot;

inline uint8_t ClampColourByte(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Every value to its default.
void SetConfigDefaults();
