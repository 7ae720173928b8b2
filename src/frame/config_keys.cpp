/*
 * Holds the settings as plain globals and ties them to their keys through one table, ConfigKeys.
 * SetConfigDefaults walks the table and converts each default text according to the row's kind.
 * ConfigKeyTexts hands the key texts to the scanner, whose result is an index into this same
 * table, and ReadConfigValue then stores the parsed value through the row's Value pointer. That
 * pointer has no type, so the kind must agree with the global's type and Size with the array's
 * length; the compiler does not notice a mismatch.
 */
#include "frame/config_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lies outside Config but is filled by the "Language " row like the rest, with at most 31
// characters. ChooseLanguage may replace or empty it after the scan, so it can differ from the
// file's text.
char LanguageName[32];

namespace Config {
// Four table rows point at the single members. They use KIND_BYTE because an int written through
// such a pointer would run over the neighbouring members.
StrategyRecord StrategyValues;
int StartWindowed;
// Starts as 1, and while it is not 0 OnConfigKey ignores the file's car, map, setup and colours
// names. Its line must therefore stand before theirs in the file.
int FirstRun;
int ShowFPS;
int CustomTextures;
int AllowDrop;
int PlainSky;
int HazeEffect;
int MirrorInternal;
int ClocksInternal;
int ClocksExternal;
int CarColour;
int ControlType;
int SteerKB;
// ScreenshotNumber is a reference to this variable, so both names change together. Values read
// from the file are held to at most eight digits.
int NextShot;
float ThrBrkRate;
float KBSteerRate;
float KBReturnRate;
float KBFastMul;
float KBSlowMul;
float KBLimitMul;
int UpdatePath;
int FFStepNum;
float FFStrength;
int MPSpeedupOpt;
int AutoGetSkins;
int InstantLook;
int SteerLook;
float SteerLookAmount;
float SteerLookReduce;
float VPGTilt;
// The range is only 0 to 0.1, here and for VPGForward and VPGVertical, hence the kind with three
// decimals: two would leave just eleven different settings.
float VPGRight;
float VPGForward;
float VPGVertical;
float CameraDelay;
float MPDrawDist;
float DynamicLod;
float RubberLay;
float RubberDark;
// Runs from -4 to 0, so a positive number in the file ends as 0.
float BiasMip;
float SunIntensity;
// ReadConfigFile divides by this value, so the lower limit of 0.25 matters: it keeps
// LodDistanceScale and DetailDistanceFactor between 1 and 4. A range that reached 0 would allow a
// division by zero.
float UserLOD;
float MirrorLOD;
float SmokeLOD;
// Modes have no range: the four ints are stored as they are read.
ScreenModeInfo ScreenInfo;
int TrackEdSpeed;
int ModelEdSpeed;
// Has no range in the table, but OnConfigKey masks it with 0x818F after reading, which keeps bits
// 0 to 3, 7, 8 and 15. A new option bit has to be added to that mask, or it is lost at the next
// read.
int EditorOptions;
int ScreenOptions;
// For the colours from here to ClockNeedle the file gives red, green and blue, each clamped to 0
// to 255. The fourth byte is not read from the file: it starts as 0 and reading keeps it.
Colour4 SunColour;
Colour4 SkyHigh;
Colour4 SkyLow;
Colour4 Ground;
Colour4 Background;
Colour4 BackTexture;
Colour4 CAWDash;
Colour4 HMDDash;
Colour4 CAQDash;
Colour4 SplitText;
Colour4 ClockText;
Colour4 ClockNeedle;
// In degrees. The upper limit of 120 keeps the half angle used for FovFactor at 60 or less, well
// away from 90, where the tangent grows without bound.
float DriverFOV;
float WideFOV;
float EditorFOV;
float EditorSoft;
float ViewHeight;
// The upper limit is pi / 4. Written with two decimals it becomes 0.79, which the clamp brings
// back to the limit on the next read.
float ViewAngle;
float ViewDistance;
// OnConfigKey reads this name and MapName through a local buffer of 32 bytes and copies Size bytes
// from it. Making either array longer means enlarging that buffer too.
char SelectedCar[32];
char MapName[32];
// Read as KIND_NAME, so a line "a:b" arrives here as "ab". The dropped characters do not count
// towards the 23 that fit.
char PlyName[24];
char SetupName[16];
char ColoursName[16];
int MasterPort;
int AutoKick;
int AddressName;
// Sixteen bytes hold the longest dotted IPv4 address, 15 characters, and the terminator.
char ServerIP[16];
char ServerName[32];
// Kept as text, unlike MasterPort, so no numeric range is applied: up to seven characters are
// taken as they stand.
char ServerPort[8];
// Holds the plain password, at most 15 characters. The row must stay KIND_PROTECTED, because as
// KIND_TEXT the reader would store the protected form here, cut to the array's length.
char ServerPass[16];
char GameName[32];
char GameIP[16];
char GamePort[8];
char GamePass[16];
char GameAdmin[16];
char FindUser[24];
char UploadBandwidth[8];
char MusicPath[32];
// The range is -1 to 31, here and for ColoursIndex, so code that uses either as an array index has
// to expect -1.
int SetupIndex;
int ColoursIndex;
int Lighting;
int Flip;
int ConfigIndex;
float CombinedNonLinear;
float TurnCompensation;
float MouseNonLinear;
float SteerSmooth;
float SpeedSteerReductionWM;
float HalfReduceSpeedWM;
float SpeedSteerReductionKB;
float HalfReduceSpeedKB;
ScreenModeInfo InfoF9;
ScreenModeInfo InfoF10;
ScreenModeInfo InfoF11;
ScreenModeInfo InfoF12;
int DisableAnimView;
int DriverPosView;
int ShowNames;
int InternalShow;
int CheckpointText;
int ShiftIndicator;
int DigitalSpeedo;
int VirtualPedals;
int ShowMap;
int StartLights;
int RaceStart;
int SkillLevel;
int BlobSize;
// ReadConfigFile sets this to 1 after the scan when the file's version is not the program's,
// whatever the file said. A missing file counts as an empty version.
int WindowedLink;
int LowResWheels;
int NoTrees;
int NoFlags;
int NoRubber;
// Music, Beeps and CarV share a scale of 0 to 20. ReadConfigFile passes them to the sound setters
// once, at its end, so a later assignment to the variable does not by itself repeat that call.
float Music;
float Beeps;
float CarV;
float EchoB;
float SkidB;
float WindB;
float SoundDelay;
// Needs three decimals: with two, the default 0.045 could not be written back exactly.
float MsgTextSize;
float CarShine;
int MusicChannel;
int EnableDither;
int EnableMipFilter;
int CompressedSkins;
// ApplyGraphicsCaps forces this to 0 on a device without shadows. ShadowTextureSize is derived
// from it, 32 for mode 1 and 64 otherwise, and has to be worked out again after a change.
int ShadowMode;
int WidthAffectsLOD;
int UseTrackLOD;
int VerticalSync;
int LagPrevent;
int MinFrameTime;
int GameLimitFPS;
int MinSleep;
int Debounce;
// ApplyGraphicsCaps sets this to 1 when the device cannot use compressed textures, so it may
// differ from the file's value.
int HalfTexRes;
int DedicatedHost;
int AIUsePlySetup;
int AIUsePlyColours;
int MusicSetup;
int MusicGame;
int MusicReplay;
int SPRAutoSave;
int MPRAutoSave;
int MPRMessageBlock;
int Options;
int EdCharSize;
int MaxConns;
int ModemType;
int PacksPerSec;
int CarsInRace;
int CarsPerGuest;
int CarsPerHost;
int MinSkill;
// Read without a range, whereas MPFlags and SearchFlags are clamped to 0 to 65535, where a
// negative number becomes 0.
int MPRules;
int MPFlags;
int SearchFlags;
int CarsY;
int CarsN;
int ConnToMaster;
int MovaraMode;
int MovaraDelay;
char MovaraIP[16];
char MovaraPort[8];
int MovaraID;
int DialixMode;
int DialixDelay;
char DialixIP[16];
char DialixPort[8];
int DialixID;
char SkinServer[40];
int HttpPort;
char HeadTrackerPath[512];
}  // namespace Config

using namespace Config;

// The order of the rows is part of the contract. ConfigKeyIndex names some rows by position, so a
// row inserted in the middle shifts those constants. The scanner takes the first row that fits:
// "Editor Options " and "Screen Options " also end in "Options " and must stay above it. Min and
// Max count only for the int, float and byte kinds, and the zeros in other rows are not limits.
// CONFIG_KEY_COUNT has to equal the number of rows, since a left-over row would have a null Key,
// which MatchKeyWindow passes to strlen.
const ConfigKey ConfigKeys[CONFIG_KEY_COUNT] = {
  {"Version ", KIND_VERSION, nullptr, 0, 0, 8, ""},
  {"Start Windowed ", KIND_INT, &StartWindowed, 0, 1, 0, "0"},
  {"KVO First Run ", KIND_INT, &FirstRun, 0, 1, 0, "1"},
  {"Show FPS ", KIND_INT, &ShowFPS, 0, 2, 0, "1"},
  {"Custom Textures ", KIND_INT, &CustomTextures, 0, 1, 0, "0"},
  {"Allow Drop ", KIND_INT, &AllowDrop, 0, 1, 0, "1"},
  {"Plain Sky ", KIND_INT, &PlainSky, 0, 1, 0, "0"},
  {"Haze Effect ", KIND_INT, &HazeEffect, 0, 1, 0, "1"},
  {"Mirror Internal ", KIND_INT, &MirrorInternal, 0, 3, 0, "1"},
  {"Clocks Internal ", KIND_INT, &ClocksInternal, 0, 3, 0, "1"},
  {"Clocks External ", KIND_INT, &ClocksExternal, 0, 1, 0, "0"},
  {"Car Colour ", KIND_INT, &CarColour, 0, 255, 0, "0"},
  {"Control Type ", KIND_INT, &ControlType, 0, 1, 0, "0"},
  {"Steer KB ", KIND_INT, &SteerKB, 0, 2, 0, "0"},
  {"Next Shot ", KIND_INT, &NextShot, 0, 99999999, 0, "1"},
  {"Thr Brk Rate ", KIND_FLOAT2, &ThrBrkRate, 2, 6, 0, "4"},
  {"KB Steer Rate ", KIND_FLOAT2, &KBSteerRate, 0, 1, 0, "0.4"},
  {"KB Return Rate ", KIND_FLOAT2, &KBReturnRate, 0, 1, 0, "0.2"},
  {"KB Fast Mul ", KIND_FLOAT2, &KBFastMul, 1, 3, 0, "2"},
  {"KB Slow Mul ", KIND_FLOAT2, &KBSlowMul, 0, 1, 0, "0.5"},
  {"KB Limit Mul ", KIND_FLOAT2, &KBLimitMul, 0.4, 1.2, 0, "0.8"},
  {"Update Path ", KIND_INT, &UpdatePath, 0, 2, 0, "0"},
  {"FF Step Num ", KIND_INT, &FFStepNum, 64, 256, 0, "256"},
  {"FF Strength ", KIND_FLOAT2, &FFStrength, 0, 200, 0, "50"},
  {"Fuel Start ", KIND_BYTE, &StrategyValues.FuelStart, 5, 100, 0, "50"},
  {"Fuel Pit ", KIND_BYTE, &StrategyValues.FuelPit, 5, 100, 0, "50"},
  {"Tyre Limit ", KIND_BYTE, &StrategyValues.TyreLimit, 0, 90, 0, "30"},
  {"Strategy ", KIND_BYTE, &StrategyValues.Strategy, 0, 100, 0, "0"},
  {"MP Speedup Opt ", KIND_INT, &MPSpeedupOpt, 0, 1, 0, "1"},
  {"Auto Get Skins ", KIND_INT, &AutoGetSkins, 0, 1, 0, "1"},
  {"Instant Look ", KIND_INT, &InstantLook, 0, 1, 0, "0"},
  {"Steer Look ", KIND_INT, &SteerLook, 0, 3, 0, "0"},
  {"Steer Look Amount ", KIND_FLOAT2, &SteerLookAmount, 0, 2, 0, "1"},
  {"Steer Look Reduce ", KIND_FLOAT2, &SteerLookReduce, 0, 1, 0, "0"},
  {"VPG Tilt ", KIND_FLOAT3, &VPGTilt, 0, 2, 0, "1"},
  {"VPG Right ", KIND_FLOAT3, &VPGRight, 0, 0.1, 0, "0"},
  {"VPG Forward ", KIND_FLOAT3, &VPGForward, 0, 0.1, 0, "0.03"},
  {"VPG Vertical ", KIND_FLOAT3, &VPGVertical, 0, 0.1, 0, "0.03"},
  {"Camera Delay ", KIND_FLOAT2, &CameraDelay, 0, 2, 0, "1"},
  {"MP Draw Dist ", KIND_FLOAT2, &MPDrawDist, 80, 240, 0, "160"},
  {"Dynamic Lod ", KIND_FLOAT2, &DynamicLod, 0, 1, 0, "0.5"},
  {"Rubber Lay ", KIND_FLOAT2, &RubberLay, 0, 1, 0, "0.6"},
  {"Rubber Dark ", KIND_FLOAT2, &RubberDark, 0, 1, 0, "0.8"},
  {"Bias Mip ", KIND_FLOAT2, &BiasMip, -4, 0, 0, "-2"},
  {"Sun Intensity ", KIND_FLOAT2, &SunIntensity, 0, 4, 0, "1"},
  {"User LOD ", KIND_FLOAT2, &UserLOD, 0.25, 1, 0, "1"},
  {"Mirror LOD ", KIND_FLOAT2, &MirrorLOD, 0.1, 0.3, 0, "0.2"},
  {"Smoke LOD ", KIND_FLOAT2, &SmokeLOD, 0.25, 1, 0, "1"},
  {"Screen Info ", KIND_MODE, &ScreenInfo, 0, 0, 0, "0 0 0 0"},
  {"TrackEd Speed ", KIND_RAW, &TrackEdSpeed, 0, 0, 0, "131072"},
  {"ModelEd Speed ", KIND_RAW, &ModelEdSpeed, 0, 0, 0, "65536"},
  {"Editor Options ", KIND_RAW, &EditorOptions, 0, 0, 0, "1"},
  {"Screen Options ", KIND_RAW, &ScreenOptions, 0, 0, 0, "6658"},
  {"Sun Colour ", KIND_COLOUR, &SunColour, 0, 0, 0, "255 255 255"},
  {"Sky High ", KIND_COLOUR, &SkyHigh, 0, 0, 0, "150 160 200"},
  {"Sky Low ", KIND_COLOUR, &SkyLow, 0, 0, 0, "210 210 180"},
  {"Ground ", KIND_COLOUR, &Ground, 0, 0, 0, "100 100 100"},
  {"Background ", KIND_COLOUR, &Background, 0, 0, 0, "30 30 30"},
  {"Back Texture ", KIND_COLOUR, &BackTexture, 0, 0, 0, "100 100 100"},
  {"CAW Dash ", KIND_COLOUR, &CAWDash, 0, 0, 0, "64 96 128"},
  {"HMD Dash ", KIND_COLOUR, &HMDDash, 0, 0, 0, "48 48 255"},
  {"CAQ Dash ", KIND_COLOUR, &CAQDash, 0, 0, 0, "200 32 32"},
  {"Split Text ", KIND_COLOUR, &SplitText, 0, 0, 0, "200 200 200"},
  {"Clock Text ", KIND_COLOUR, &ClockText, 0, 0, 0, "200 200 200"},
  {"Clock Needle ", KIND_COLOUR, &ClockNeedle, 0, 0, 0, "200 32 32"},
  {"Driver FOV ", KIND_FLOAT2, &DriverFOV, 40, 120, 0, "90"},
  {"Wide FOV ", KIND_FLOAT2, &WideFOV, 40, 120, 0, "120"},
  {"Editor FOV ", KIND_FLOAT2, &EditorFOV, 12, 120, 0, "60"},
  {"Editor Soft ", KIND_FLOAT2, &EditorSoft, 0.1, 2.5, 0, "0.3"},
  {"View Height ", KIND_FLOAT2, &ViewHeight, 0, 2.5, 0, "0.3"},
  {"View Angle ", KIND_FLOAT2, &ViewAngle, 0, 0.78539816339744831, 0, "0.26"},
  {"View Distance ", KIND_FLOAT2, &ViewDistance, 0, 10, 0, "5"},
  {"Selected Car ", KIND_TEXT, SelectedCar, 0, 0, 32, "PD GTI"},
  {"Map Name ", KIND_TEXT, MapName, 0, 0, 32, "Gravenmoor"},
  {"Ply Name ", KIND_NAME, PlyName, 0, 0, 24, ""},
  {"Setup Name ", KIND_NAME, SetupName, 0, 0, 16, ""},
  {"Colours Name ", KIND_NAME, ColoursName, 0, 0, 16, ""},
  {"Master Port ", KIND_INT, &MasterPort, 1, 65535, 0, "29339"},
  {"Auto Kick ", KIND_INT, &AutoKick, 0, 3, 0, "3"},
  {"Address Name ", KIND_INT, &AddressName, 0, 1, 0, "1"},
  {"Server IP ", KIND_TEXT, ServerIP, 0, 0, 16, "0.0.0.0"},
  {"Server Name ", KIND_TEXT, ServerName, 0, 0, 32, ""},
  {"Server Port ", KIND_TEXT, ServerPort, 0, 0, 8, "63392"},
  {"Server Pass ", KIND_PROTECTED, ServerPass, 0, 0, 16, ""},
  {"Game Name ", KIND_TEXT, GameName, 0, 0, 32, ""},
  {"Game IP ", KIND_TEXT, GameIP, 0, 0, 16, "auto"},
  {"Game Port ", KIND_TEXT, GamePort, 0, 0, 8, "63392"},
  {"Game Pass ", KIND_PROTECTED, GamePass, 0, 0, 16, ""},
  {"Game Admin ", KIND_PROTECTED, GameAdmin, 0, 0, 16, ""},
  {"Language ", KIND_TEXT, LanguageName, 0, 0, 32, ""},
  {"Find User ", KIND_TEXT, FindUser, 0, 0, 24, ""},
  {"Upload Bandwidth ", KIND_TEXT, UploadBandwidth, 0, 0, 8, "128"},
  {"Music Path ", KIND_TEXT, MusicPath, 0, 0, 32, ""},
  {"Setup Index ", KIND_INT, &SetupIndex, -1, 31, 0, "0"},
  {"Colours Index ", KIND_INT, &ColoursIndex, -1, 31, 0, "0"},
  {"Lighting ", KIND_INT, &Lighting, 0, 3, 0, "0"},
  {"Flip ", KIND_INT, &Flip, 0, 1, 0, "0"},
  {"Config ", KIND_INT, &ConfigIndex, 1, 8, 0, "1"},
  {"Combined Non Linear ", KIND_FLOAT2, &CombinedNonLinear, 0, 1, 0, "0"},
  {"Turn Compensation ", KIND_FLOAT2, &TurnCompensation, 0, 1, 0, "1"},
  {"Mouse Non Linear ", KIND_FLOAT2, &MouseNonLinear, 0, 1, 0, "0.8"},
  {"Steer Smooth ", KIND_FLOAT2, &SteerSmooth, 0, 0.9, 0, "0"},
  {"Speed Steer Reduction WM ", KIND_FLOAT2, &SpeedSteerReductionWM, 0, 1, 0, "0"},
  {"Half Reduce Speed m/s WM ", KIND_FLOAT2, &HalfReduceSpeedWM, 10, 200, 0, "50"},
  {"Speed Steer Reduction KB ", KIND_FLOAT2, &SpeedSteerReductionKB, 0, 1, 0, "1"},
  {"Half Reduce Speed m/s KB ", KIND_FLOAT2, &HalfReduceSpeedKB, 10, 200, 0, "50"},
  {"INFO_F9 ", KIND_MODE, &InfoF9, 0, 0, 0, "1 0 640 480"},
  {"INFO_F10 ", KIND_MODE, &InfoF10, 0, 0, 0, "1 0 800 600"},
  {"INFO_F11 ", KIND_MODE, &InfoF11, 0, 0, 0, "1 0 1024 768"},
  {"INFO_F12 ", KIND_MODE, &InfoF12, 0, 0, 0, "1 0 1280 960"},
  {"Disable Anim View ", KIND_INT, &DisableAnimView, 0, 1, 0, "1"},
  {"Driver Pos View ", KIND_INT, &DriverPosView, 0, 1, 0, "0"},
  {"Show Names ", KIND_INT, &ShowNames, 0, 2, 0, "0"},
  {"Internal Show ", KIND_INT, &InternalShow, 0, 2, 0, "0"},
  {"Checkpoint Text ", KIND_INT, &CheckpointText, 0, 1, 0, "1"},
  {"Shift Indicator ", KIND_INT, &ShiftIndicator, 0, 1, 0, "1"},
  {"Digital Speedo ", KIND_INT, &DigitalSpeedo, 0, 1, 0, "0"},
  {"Virtual Pedals ", KIND_INT, &VirtualPedals, 0, 1, 0, "1"},
  {"Show Map ", KIND_INT, &ShowMap, 0, 2, 0, "2"},
  {"Start Lights ", KIND_INT, &StartLights, 0, 2, 0, "2"},
  {"Race Start ", KIND_INT, &RaceStart, 0, 3, 0, "1"},
  {"Skill Level ", KIND_INT, &SkillLevel, 0, 4, 0, "4"},
  {"Blob Size ", KIND_INT, &BlobSize, 2, 5, 0, "3"},
  {"Windowed Link ", KIND_INT, &WindowedLink, 0, 1, 0, "1"},
  {"Low Res Wheels ", KIND_INT, &LowResWheels, 0, 2, 0, "1"},
  {"No Trees ", KIND_INT, &NoTrees, 0, 2, 0, "1"},
  {"No Flags ", KIND_INT, &NoFlags, 0, 2, 0, "1"},
  {"No Rubber ", KIND_INT, &NoRubber, 0, 2, 0, "1"},
  {"MUSIC ", KIND_FLOAT2, &Music, 0, 20, 0, "10"},
  {"BEEPS ", KIND_FLOAT2, &Beeps, 0, 20, 0, "10"},
  {"CAR_V ", KIND_FLOAT2, &CarV, 0, 20, 0, "15"},
  {"ECHO_B ", KIND_FLOAT2, &EchoB, 0, 1, 0, "0.5"},
  {"SKID_B ", KIND_FLOAT2, &SkidB, 0, 1, 0, "0.5"},
  {"WIND_B ", KIND_FLOAT2, &WindB, 0, 1, 0, "0.5"},
  {"Sound Delay ", KIND_FLOAT2, &SoundDelay, 0.05, 0.2, 0, "0.1"},
  {"Msg Text Size ", KIND_FLOAT3, &MsgTextSize, 0.03, 0.06, 0, "0.045"},
  {"Car Shine ", KIND_FLOAT2, &CarShine, 0, 1, 0, "1"},
  {"Music Channel ", KIND_RAW, &MusicChannel, 0, 0, 0, "3"},
  {"Enable Dither ", KIND_INT, &EnableDither, 0, 1, 0, "1"},
  {"Enable Mip Filter ", KIND_INT, &EnableMipFilter, 0, 1, 0, "0"},
  {"Compressed Skins ", KIND_INT, &CompressedSkins, 0, 1, 0, "1"},
  {"Shadow Mode ", KIND_INT, &ShadowMode, 0, 2, 0, "2"},
  {"Width Affects LOD ", KIND_INT, &WidthAffectsLOD, 0, 1, 0, "1"},
  {"Use Track LOD ", KIND_INT, &UseTrackLOD, 0, 1, 0, "1"},
  {"Vertical Sync ", KIND_INT, &VerticalSync, 0, 1, 0, "0"},
  {"Lag Prevent ", KIND_INT, &LagPrevent, 0, 1, 0, "1"},
  {"Min Frame Time ", KIND_INT, &MinFrameTime, 10, 100, 0, "10"},
  {"Game Limit FPS ", KIND_INT, &GameLimitFPS, 0, 1, 0, "1"},
  {"Min Sleep ", KIND_INT, &MinSleep, 1, 20, 0, "1"},
  {"Debounce ", KIND_INT, &Debounce, 20, 200, 0, "40"},
  {"Half Tex Res ", KIND_INT, &HalfTexRes, 0, 1, 0, "0"},
  {"Dedicated Host ", KIND_INT, &DedicatedHost, 0, 1, 0, "0"},
  {"AI Use Ply Setup ", KIND_INT, &AIUsePlySetup, 0, 1, 0, "0"},
  {"AI Use Ply Colours ", KIND_INT, &AIUsePlyColours, 0, 1, 0, "0"},
  {"Music Setup ", KIND_INT, &MusicSetup, 0, 1, 0, "1"},
  {"Music Game ", KIND_INT, &MusicGame, 0, 1, 0, "0"},
  {"Music Replay ", KIND_INT, &MusicReplay, 0, 1, 0, "0"},
  {"SPR Auto Save ", KIND_INT, &SPRAutoSave, 0, 2, 0, "1"},
  {"MPR Auto Save ", KIND_INT, &MPRAutoSave, 0, 2, 0, "1"},
  {"MPR Message Block ", KIND_INT, &MPRMessageBlock, 0, 2, 0, "0"},
  {"Options ", KIND_INT, &Options, 1, 10, 0, "1"},
  {"Ed Char Size ", KIND_INT, &EdCharSize, 0, 3, 0, "1"},
  {"Max Conns ", KIND_INT, &MaxConns, 2, 24, 0, "4"},
  {"Modem Type ", KIND_INT, &ModemType, 3, 6, 0, "0"},
  {"Packs Per Sec ", KIND_INT, &PacksPerSec, 3, 12, 0, "4"},
  {"Cars In Race ", KIND_INT, &CarsInRace, 1, 24, 0, "4"},
  {"Cars Per Guest ", KIND_INT, &CarsPerGuest, 0, 3, 0, "1"},
  {"Cars Per Host ", KIND_INT, &CarsPerHost, 0, 3, 0, "1"},
  {"Min Skill ", KIND_INT, &MinSkill, 0, 4, 0, "0"},
  {"MP Rules ", KIND_RAW, &MPRules, 0, 0, 0, "524287"},
  {"MP Flags ", KIND_INT, &MPFlags, 0, 65535, 0, "35"},
  {"Search Flags ", KIND_INT, &SearchFlags, 0, 65535, 0, "0"},
  {"Cars Y ", KIND_RAW, &CarsY, 0, 0, 0, "0"},
  {"Cars N ", KIND_RAW, &CarsN, 0, 0, 0, "0"},
  {"Conn To Master ", KIND_INT, &ConnToMaster, 0, 2, 0, "1"},
  {"Movara Mode ", KIND_INT, &MovaraMode, 0, 2, 0, "0"},
  {"Movara Delay ", KIND_INT, &MovaraDelay, 1, 100, 0, "1"},
  {"Movara IP ", KIND_TEXT, MovaraIP, 0, 0, 16, "0.0.0.0"},
  {"Movara Port ", KIND_TEXT, MovaraPort, 0, 0, 8, "0"},
  {"Movara ID ", KIND_INT, &MovaraID, 0, 65535, 0, "0"},
  {"Dialix Mode ", KIND_INT, &DialixMode, 0, 2, 0, "0"},
  {"Dialix Delay ", KIND_INT, &DialixDelay, 1, 100, 0, "1"},
  {"Dialix IP ", KIND_TEXT, DialixIP, 0, 0, 16, "0.0.0.0"},
  {"Dialix Port ", KIND_TEXT, DialixPort, 0, 0, 8, "0"},
  {"Dialix ID ", KIND_INT, &DialixID, 0, 65535, 0, "0"},
  {"Head Tracker Path ", KIND_TEXT, HeadTrackerPath, 0, 0, 512, ""},
  {"Skin Server ", KIND_TEXT, SkinServer, 0, 0, 40, "skins.kivora.invalid"},
  {"HTTP Port ", KIND_INT, &HttpPort, 1, 65535, 0, "80"},
};

// The array is filled on the first call and kept for the life of the program, so callers must not
// free it. A null first entry marks it as not yet filled, which works because row 0 has a key
// text.
const char* const* ConfigKeyTexts() {
  static const char* texts[CONFIG_KEY_COUNT];
  if (!texts[0])
    for (int i = 0; i < CONFIG_KEY_COUNT; ++i) texts[i] = ConfigKeys[i].Key;
  return texts;
}

// Defaults go through the same Value pointers as the file's values but are stored as parsed,
// without applying Min and Max.
void SetConfigDefaults() {
  for (const ConfigKey& k : ConfigKeys) {
    const char* d = k.Default;
    switch (k.Kind) {
      // This row's Value is null, so nothing may be written through it; the version goes to
      // ReadState instead.
      case KIND_VERSION:
        break;
      case KIND_INT:
      case KIND_RAW:
        *(int*)k.Value = atoi(d);
        break;
      case KIND_FLOAT2:
      case KIND_FLOAT3:
        *(float*)k.Value = strtof(d, nullptr);
        break;
      // Writes exactly one byte, as the target is a member of StrategyRecord with others beside
      // it.
      case KIND_BYTE:
        *(uint8_t*)k.Value = (uint8_t)atoi(d);
        break;
      case KIND_TEXT:
      case KIND_NAME:
      case KIND_PROTECTED:
        // Clears the whole array so that nothing of a longer earlier value stays behind the
        // terminator: "PD GTI" takes 6 of 32 bytes and the other 26 are zero.
        memset(k.Value, 0, (size_t)k.Size);
        snprintf((char*)k.Value, (size_t)k.Size, "%s", d);
        break;
      case KIND_COLOUR: {
        int r = 0, g = 0, b = 0;
        // "150 160 200" gives red 150, green 160 and blue 200, with the fourth byte 0. A component
        // missing from the text would stay 0.
        sscanf(d, "%d%d%d", &r, &g, &b);
        *(Colour4*)k.Value = Colour4{ClampColourByte(r), ClampColourByte(g), ClampColourByte(b), 0};
        break;
      }
      case KIND_MODE: {
        ScreenModeInfo* m = (ScreenModeInfo*)k.Value;
        *m = ScreenModeInfo{};
        // "1 0 640 480" sets the 16-bit flag, a refresh of 0, a width of 640 and a height of 480.
        sscanf(d, "%d%d%d%d", &m->Is16Bit, &m->Refresh, &m->Width, &m->Height);
        break;
      }
    }
  }
}
