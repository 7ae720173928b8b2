/*
 * Carries out a parsed command by looking up its word in the table kWords and calling the handler
 * paired with it. RunCommandWord is the way in, and the same CommandLine goes to the handler,
 * which takes its parameter from Argument and uses Flags and FromScript to decide what is allowed
 * and how to answer. Guards such as NotInRaceYet and SetupOnly send the refusal themselves and
 * return 0, so a handler that meets one just returns. Values are written straight into Config and
 * other globals, and a refresh or send call follows where others must learn of the change.
 */
#include "frame/command_words.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_commands.h"
#include "frame/text_helpers.h"
#include "frame/window_services_pending.h"
#include "input/control_assignments.h"
#include "input/controls_file.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/ip_address.h"
#include "platform/paths.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "remote/telemetry_outputs.h"
#include "remote/tessel.h"
#include "ui/text_table.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/player_profile.h"
#include "screens/screen_services.h"
#include "ui/colours.h"
#include "ui/language.h"
#include "ui/message_lines.h"

// Handlers return nothing, so a refusal reaches the user only through a reply and RunCommandWord
// cannot tell it from success.
typedef void (*WordHandler)(const CommandLine& line);

static void Reply(const CommandLine& line, const char* text) { CommandReply(text, line.FromScript); }
static void ReplyNumbered(const CommandLine& line, int n) { Reply(line, NumberedText(n)); }
static int Required(const CommandLine& line) { return RequireParameter(line.Argument, line.FromScript); }
static float Number(const CommandLine& line) { return ParseFloatComma(line.Argument); }
// Moves a value outside the range to the nearer bound instead of refusing it: "fov 200" stores 120
// and "fov 10" stores 40.
static float Limit(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
static int LimitInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// The position in names is the result, so callers depend on the order of their lists. The first
// match without regard to case wins, and -1 means none.
static int IndexIn(const char* const* names, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(names[i], name) == 0) return i;
  return -1;
}
static int IsDedicated() { return DedicatedMode != 0; }

// Frame and views.

static void RunWord(const CommandLine& line) {
  if (!Required(line)) return;
  const char* name = line.Argument;
  if (strlen(name) >= 32) {
    Reply(line, "Name is too long");
    return;
  }
  // With at most 31 characters of name the path takes 12 + 31 + 4 = 47 characters and its end, so
  // it is not cut.
  char path[64];
  snprintf(path, sizeof path, "data\\script\\%s.kvo", name);
  // The file is looked for first because RunScript returns without a word when it cannot open the
  // script; the message below would otherwise be lost.
  if (IsPlainFileName(name) && FileExists(path)) {
    RunScript(name);
    return;
  }
  if (line.FromScript) {
    char reply[CommandReplySize];
    snprintf(reply, sizeof reply, "Can't open : %s", name);
    Reply(line, reply);
  } else {
    AddMessageLatin("Could not open file :", path, &LightRed);
  }
}

static void ExecWord(const CommandLine& line) {
  if (!Required(line)) return;
  // The limit matches the size of words below, so the command is copied whole or refused, never
  // shortened.
  if (strlen(line.Argument) >= 80) {
    ReplyNumbered(line, 45);
    return;
  }
  // Only lines of this computer start programs, never lines from outside.
  if ((line.Flags & COMMAND_FROM_OUTSIDE) || CommandFromOutside()) {
    ReplyNumbered(line, 44);
    return;
  }
  // strtok writes zeros into the text it splits, so it works on a copy and the argument itself
  // stays intact.
  char words[80];
  // One pointer more than the 40 words that can be stored: the last stays null and ends the list
  // for StartProgram. 79 characters hold at most 40 one-letter words with 39 separators, so the
  // limit of 40 drops nothing.
  char* argv[41] = {};
  snprintf(words, sizeof words, "%s", line.Argument);
  int n = 0;
  // Only spaces and tabs separate words. Quotation marks have no meaning here, so a quoted path
  // with a space in it becomes two arguments.
  for (char* p = strtok(words, " \t"); p && n < 40; p = strtok(nullptr, " \t")) argv[n++] = p;
  if (n == 0 || !StartProgram(argv)) ReplyNumbered(line, 44);
}

static void SayWord(const CommandLine& line) {
  if (!Required(line)) return;
  // The argument runs as a line of its own, marked as coming from a script. The outside flag is
  // passed on so that the inner line does not pass for one of this computer, which ExecWord and
  // FKeyText would treat differently.
  ExecuteTextCommand(nullptr, line.Argument, COMMAND_FROM_SCRIPT | (line.Flags & COMMAND_FROM_OUTSIDE));
}

static void EchoWord(const CommandLine& line) {
  if (Required(line)) AddMessage(line.Argument, &LightGrey, -1);
}

static void ExitWord(const CommandLine&) { BeginExit(); }

// The position in kViews is the number given to SetViewMode, so "cam" selects 2 and reordering the
// list would change the views. An unknown word does nothing and gets no reply.
static void ViewWord(const CommandLine& line) {
  static const char* const kViews[5] = {"fol", "heli", "cam", "driver", "custom"};
  if (!Required(line)) return;
  for (int i = 0; i < 5; ++i)
    if (strcasecmp(kViews[i], line.Argument) == 0) SetViewMode(i);
}

static void FfWord(const CommandLine& line) {
  if (Required(line)) Config::FFStrength = Limit(Number(line), 0, 200);
}

static void FovWord(const CommandLine& line) {
  if (!Required(line)) return;
  float fov = Limit(Number(line), 40, 120);
  // Triple screens keep an angle of their own, so the command changes just the one for the present
  // screen layout and leaves the other as it was.
  if (TripleScreenFlag) Config::WideFOV = fov;
  else Config::DriverFOV = fov;
  UpdateFieldOfView();
}

static void HeadTiltWord(const CommandLine& line) {
  if (Required(line)) Config::VPGTilt = Limit(Number(line), 0, 2);
}
static void LateralWord(const CommandLine& line) {
  if (Required(line)) Config::VPGRight = Limit(Number(line), 0, 0.1f);
}
static void ForwardWord(const CommandLine& line) {
  if (Required(line)) Config::VPGForward = Limit(Number(line), 0, 0.1f);
}
static void VerticalWord(const CommandLine& line) {
  if (Required(line)) Config::VPGVertical = Limit(Number(line), 0, 0.1f);
}
static void WheelTurnWord(const CommandLine& line) {
  if (Required(line)) WheelTurn = Limit(Number(line), 90, 900);
}

static void HideTextWord(const CommandLine& line) {
  if (!Required(line)) return;
  if (strcasecmp(line.Argument, "yes") == 0) {
    HideInGameTexts = 1;
    // Hiding the texts also closes the message history. "no" does not open it again.
    ShowMessageHistory = 0;
  } else if (strcasecmp(line.Argument, "no") == 0) {
    HideInGameTexts = 0;
  } else {
    ReplyNumbered(line, 44);
  }
}

// Does nothing, but its entry in the table makes RunCommandWord return 1, so "out" counts as a
// known word.
static void OutWord(const CommandLine&) {}

// Keys and controls.

static void PressWith(const CommandLine& line, int ctrl, int shift, int alt) {
  if (!Required(line)) return;
  // A single character stands for itself in upper case, so "a" gives 65; anything longer is looked
  // up as a key name. Required has to come first, because the test of the second character needs a
  // first one.
  int code = line.Argument[1] ? KeyNameToCode(line.Argument) : toupper((unsigned char)line.Argument[0]);
  if (!code) {
    ReplyNumbered(line, 44);
    return;
  }
  SimulateKeyPress(ctrl, shift, alt, code);
}
static void PressWord(const CommandLine& line) { PressWith(line, 0, 0, 0); }
static void CtrlWord(const CommandLine& line) { PressWith(line, 1, 0, 0); }
static void ShiftWord(const CommandLine& line) { PressWith(line, 0, 1, 0); }
static void AltWord(const CommandLine& line) { PressWith(line, 0, 0, 1); }

// The number and function of "axis", "invert" and "button"; -1 when refused.
static int NumberAndFunction(const CommandLine& line, int* number, const char* const* names, int count,
                             const char* unknown) {
  // The function name must fit in this field with its end. Whatever goes wrong, the reply is sent
  // here, so callers only test for a negative result and stay silent.
  char field[16];
  if (ParseNumberAndText(line.Argument, number, field, sizeof field)) {
    ReplyNumbered(line, 37);
    return -1;
  }
  int f = IndexIn(names, count, field);
  if (f < 0) Reply(line, unknown);
  return f;
}

static void AxisWord(const CommandLine& line) {
  int n = 0, f = NumberAndFunction(line, &n, AxisFunctionNames, AXIS_FUNCTION_COUNT, "Unknown axis function");
  // A number out of range is moved to the bound: 70 assigns 63, and anything below -1 assigns -1.
  if (f >= 0) AssignAxis(f, LimitInt(n, -1, 63));
}

static void InvertWord(const CommandLine& line) {
  int n = 0, f = NumberAndFunction(line, &n, AxisFunctionNames, AXIS_FUNCTION_COUNT, "Unknown axis function");
  // Brings the number to 0 or 1: -3 gives 0 and 5 gives 1, so the binding never holds another
  // value.
  if (f >= 0) AxisBindings[f].Invert = (int16_t)(n < 0 ? 0 : n >= 2 ? 1 : n);
}

static void ButtonWord(const CommandLine& line) {
  int n = 0, f = NumberAndFunction(line, &n, ButtonFunctionNames, BUTTON_FUNCTION_COUNT, "Unknown button function");
  if (f >= 0) AssignButton(f, LimitInt(n, -1, 383));
}

static void KeyWord(const CommandLine& line) {
  static const struct {
    int Key;
    const char* Help;
  } kReserved[] = {{'1', "1 - watch replay"}, {'2', "2 - save replay"}, {',', "< - less force"},
                   {'.', "> - more force"},   {9, "TAB - next car"},    {8, "HOME - own car"},
                   {'T', "T - talk"},         {'P', "P - pause"},       {'H', "H - history"},
                   {'V', "V - view"},         {'F', "F - forces"},      {'N', "N - names"},
                   {'I', "I - ignition"}};
  char letter = 0, field[16];
  // A result other than 0 is itself the number of the text to show, unlike ParseNumberAndText,
  // whose callers choose the text.
  int r = ParseLetterAndText(line.Argument, &letter, field);
  if (r) {
    ReplyNumbered(line, r);
    return;
  }
  // Keys share the name list of the buttons but only its first KEY_FUNCTION_COUNT entries, so the
  // order of that list decides which functions a key can have.
  int f = IndexIn(ButtonFunctionNames, KEY_FUNCTION_COUNT, field);
  if (f < 0) {
    Reply(line, "Unknown key function");
    return;
  }
  // These keys have fixed uses and cannot be assigned. The reply names the use, and the existing
  // assignments stay unchanged.
  for (const auto& k : kReserved)
    if (k.Key == letter) {
      Reply(line, k.Help);
      return;
    }
  // The cast keeps characters above 127 positive where char is signed.
  AssignKey(f, (unsigned char)letter);
}

static void ShifterWord(const CommandLine& line) {
  static const char* const kKinds[3] = {"auto", "sequential", "shifter"};
  if (!Required(line)) return;
  int kind = IndexIn(kKinds, 3, line.Argument);
  if (kind < 0) {
    ReplyNumbered(line, 44);
    return;
  }
  // With control type 1 all three kinds are stored as 0, 1 or 2. The other types only know
  // automatic or not, so "sequential" and "shifter" both store 0 there.
  if (Config::ControlType == 1) WheelShiftKind = kind;
  else OtherAutoShift = kind == 0 ? 1 : 0;
  // A driver already in the race has flags that were sent before, so they are sent again after the
  // change.
  if (LocalPlayerInRace()) SendPlayerFlags();
}

// which picks one of the three pointers in the order GetGearShiftOption takes them: 0 for
// autoclutch, 1 for gccut, 2 for gcblip. A pointer left null is skipped without a reply. Any
// number other than 0 switches the option on.
static void GearOption(const CommandLine& line, int which) {
  if (!Required(line)) return;
  int* options[3] = {};
  GetGearShiftOption(&options[0], &options[1], &options[2]);
  if (options[which]) *options[which] = Number(line) != 0 ? 1 : 0;
  if (LocalPlayerInRace()) SendPlayerFlags();
}
static void AutoClutchWord(const CommandLine& line) { GearOption(line, 0); }
static void CutWord(const CommandLine& line) { GearOption(line, 1); }
static void BlipWord(const CommandLine& line) { GearOption(line, 2); }

// Ctrl+F1..F12 are messages 8..19, Alt+F1..F12 messages 20..31.
static void FKeyText(const CommandLine& line, int first) {
  // The texts run later as lines of this computer: outside may not set them.
  if (line.Flags & COMMAND_FROM_OUTSIDE) {
    ReplyNumbered(line, 44);
    return;
  }
  int n = 0;
  // As large as one message slot, so the copy of FKeyMessageSize bytes at the end stays inside
  // both arrays.
  char field[FKeyMessageSize];
  if (ParseNumberAndText(line.Argument, &n, field, sizeof field)) {
    ReplyNumbered(line, 37);
    return;
  }
  if (n < 1 || n > 12) {
    ReplyNumbered(line, 44);
    return;
  }
  // The number typed counts from 1: "ctrlf 1" writes slot 8 + 1 - 1 = 8 and "altf 12" writes slot
  // 20 + 12 - 1 = 31.
  memcpy(FKeyMessages[first + n - 1], field, FKeyMessageSize);
}
static void CtrlFWord(const CommandLine& line) { FKeyText(line, 8); }
static void AltFWord(const CommandLine& line) { FKeyText(line, 20); }

static int KeyboardSteering() { return Config::ControlType == 0 && Config::SteerKB; }

static void SpeedReduceWord(const CommandLine& line) {
  // A reference to the value for the steering in use, so that one body both changes and shows the
  // right one of the pair.
  float& v = KeyboardSteering() ? Config::SpeedSteerReductionKB : Config::SpeedSteerReductionWM;
  // Without an argument the value is left alone and the line below just shows it. With one, the
  // value shown is the limited one: "speedreduce 3" shows 1.00.
  if (line.Argument[0]) v = Limit(Number(line), 0, 1);
  AddMessageFloat("speedreduce=%.2f", v, &LightGrey);
}

static void ReduceHalfWord(const CommandLine& line) {
  float& v = KeyboardSteering() ? Config::HalfReduceSpeedKB : Config::HalfReduceSpeedWM;
  if (line.Argument[0]) v = Limit(Number(line), 10, 200);
  AddMessageFloat("reducehalf=%.2f", v, &LightGrey);
}

static void KeyboardFile(const CommandLine& line, int save) {
  if (!Required(line)) return;
  // The name is tested first, and the && keeps a name with more than a plain file name in it from
  // reaching the load or save.
  int ok = IsPlainFileName(line.Argument) &&
           (save ? SaveKeyboardSteering(line.Argument) : LoadKeyboardSteering(line.Argument));
  if (!ok) ReplyNumbered(line, save ? 52 : 51);
}
static void LoadKbWord(const CommandLine& line) { KeyboardFile(line, 0); }
static void SaveKbWord(const CommandLine& line) { KeyboardFile(line, 1); }

// The player's choices.

static const char* SelectedCarCode() {
  // SelectedCar is compared with both the name and the code, so either form finds the car.
  for (int i = 0; i < CAR_COUNT; ++i)
    if (strcasecmp(CarTable[i].Name, Config::SelectedCar) == 0 || strcasecmp(CarTable[i].Code, Config::SelectedCar) == 0)
      return CarTable[i].Code;
  // When nothing matches, the first car stands in, so callers always have a code to build a file
  // name from.
  return CarTable[0].Code;
}

static int NotInRaceYet(const CommandLine& line) {
  if (!LocalPlayerInRace()) return 1;
  Reply(line, "Driver already in race");
  return 0;
}

static void CarWord(const CommandLine& line) {
  if (!NotInRaceYet(line) || !Required(line)) return;
  int car = FindCarCode(line.Argument);
  if (car < 0) {
    ReplyNumbered(line, 40);
    return;
  }
  // Choosing the same car again returns before the resets below, so its setup and colours are
  // kept.
  if (strcasecmp(Config::SelectedCar, CarTable[car].Name) == 0) return;
  // Each car owns the bit of its index in the mask: car 3 is tested with 1 << 3 = 8.
  if (!(AllowedCarMask & (1u << car))) {
    char reply[CommandReplySize];
    if (line.FromScript) snprintf(reply, sizeof reply, "Not allowed : %s", CarTable[car].Code);
    else snprintf(reply, sizeof reply, "This host does not allow you to drive the %s", CarTable[car].Name);
    Reply(line, reply);
    return;
  }
  CopyStringPadded(Config::SelectedCar, CarTable[car].Name, sizeof Config::SelectedCar);
  // Setup and colour files carry the car code in their names, so the choices made for the previous
  // car are dropped before the refresh.
  Config::SetupIndex = 0;
  Config::ColoursIndex = 0;
  memset(Config::SetupName, 0, sizeof Config::SetupName);
  memset(Config::ColoursName, 0, sizeof Config::ColoursName);
  RefreshRaceSetup();
}

// The settings file of the selected car with that name, when it exists.
static int SettingsFileExists(const CommandLine& line, const char* extension) {
  if (!IsPlainFileName(line.Argument)) return 0;
  char path[96];
  snprintf(path, sizeof path, "data\\settings\\%s_%s.%s", SelectedCarCode(), line.Argument, extension);
  return FileExists(path);
}

static int ShortName(const CommandLine& line) {
  // 15 characters are the longest name accepted. Callers test this before SettingsFileExists puts
  // the name into its path.
  if (strlen(line.Argument) < 16) return 1;
  Reply(line, "Name is too long");
  return 0;
}

static void SetupWord(const CommandLine& line) {
  if (!NotInRaceYet(line) || !Required(line) || !ShortName(line)) return;
  if (!SettingsFileExists(line, "set")) {
    Reply(line, "Setup was not found");
    return;
  }
  // Index -1 goes with a setup chosen by name, while CarWord sets 0 together with an empty name.
  // Both fields must be set before RefreshRaceSetup.
  Config::SetupIndex = -1;
  CopyStringPadded(Config::SetupName, line.Argument, sizeof Config::SetupName);
  RefreshRaceSetup();
}

static void ColourWord(const CommandLine& line) {
  if (!NotInRaceYet(line) || !Required(line) || !ShortName(line)) return;
  if (!SettingsFileExists(line, "col")) {
    Reply(line, "Colour was not found");
    return;
  }
  // A result other than 0 ends the command here; otherwise the choice is written to Config
  // directly, in the same way as a setup.
  if (GarageScreen::SetColourScheme(line.Argument)) return;
  Config::ColoursIndex = -1;
  CopyStringPadded(Config::ColoursName, line.Argument, sizeof Config::ColoursName);
  RefreshRaceSetup();
}

static void PlayerWord(const CommandLine& line) {
  if (!Required(line)) return;
  char path[64];
  // The path is built before the length is tested, so the format cuts the name at 40 characters:
  // 10 + 40 + 4 = 54 fit. Names of 24 or more are then refused, so a cut path is never used.
  snprintf(path, sizeof path, "data\\misc\\%.40s.ply", line.Argument);
  if (strlen(line.Argument) >= 24 || !IsPlainFileName(line.Argument) || !FileExists(path)) {
    Reply(line, "Player not found");
    return;
  }
  char old[sizeof Config::PlyName];
  memcpy(old, Config::PlyName, sizeof old);
  // The present profile is saved while PlyName still holds its own name; after the copy below that
  // name would be gone.
  PlayerProfile::Save();
  CopyStringPadded(Config::PlyName, line.Argument, sizeof Config::PlyName);
  if (PlayerProfile::Load(0)) {
    SendPlayerUpdate();
    return;
  }
  // Loading failed, so the old name returns and the player is not left under a name whose profile
  // was not loaded.
  memcpy(Config::PlyName, old, sizeof old);
  if (line.FromScript) {
    char reply[CommandReplySize];
    snprintf(reply, sizeof reply, "Can't open : %s", line.Argument);
    Reply(line, reply);
  } else {
    AddMessageLatin("Could not open file :", line.Argument, &LightRed);
  }
}

// Sessions and links.

static int NotDedicated(const CommandLine& line) {
  if (!IsDedicated()) return 1;
  Reply(line, "Command is not for dedicated host");
  return 0;
}

static void JoinWord(const CommandLine& line) {
  if (!NotDedicated(line) || !NotInRaceYet(line)) return;
  // When the setup screen can take commands it joins at once; in other states the wish is handed
  // to RequestJoin. SpectateWord makes the same choice.
  if (SetupScreen::CanTakeCommands()) SetupScreen::JoinRace();
  else RequestJoin();
}

static void SpectateWord(const CommandLine& line) {
  if (!NotDedicated(line)) return;
  if (!LocalPlayerInRace()) {
    Reply(line, "Driver is not in race");
    return;
  }
  if (SetupScreen::CanTakeCommands()) SetupScreen::Spectate();
  else RequestSpectate();
}

static void LeaveWord(const CommandLine& line) {
  if (!NotDedicated(line)) return;
  if (OnlineMode == ONLINE_HOST) {
    Reply(line, "Command is for multiplayer guests");
    return;
  }
  RequestLeave();
}

static void TesselWord(const CommandLine& line) {
  if (!Required(line)) return;
  // Text that is not a number gives 0, so "tessel 0" and "tessel off" both lead to the shutdown
  // below.
  int port = atoi(line.Argument);
  if (port >= 1 && port <= 65535) {
    snprintf(TesselPort, sizeof TesselPort, "%d", port);
    Tessel::Initialise();
  } else {
    Tessel::Shutdown();
  }
  // Runs for either outcome: opening or closing Tessel also closes the other two outputs, and
  // clearing their modes makes Config agree.
  Movara::Close();
  Dialix::Close();
  Config::MovaraMode = 0;
  Config::DialixMode = 0;
}

static void MsoWord(const CommandLine& line) {
  if (!Required(line)) return;
  if (TesselState != 2) {
    Reply(line, Text(T_3g_tessenop));
    return;
  }
  // The typed text, at most 127 characters and its end, behind the id.
  uint8_t packet[132] = {'M', 'S', 'O', 0};
  // The text can fill bytes 4 to 130. Byte 131 keeps the zero of the initialiser, so even the
  // longest text has an end. The packet goes out at its full size whatever the length.
  CopyStringPadded((char*)packet + 4, line.Argument, 127);
  Tessel::Send(packet, sizeof packet);
}

static int EntryIdle(const CommandLine& line) {
  if (EntryScreen::CanQueueRequest()) return 1;
  Reply(line, "Command is for entry screen only");
  return 0;
}

static void SpWord(const CommandLine& line) {
  if (EntryIdle(line)) EntryScreen::OpenSetup();
}

static void MpWord(const CommandLine& line) {
  if (!EntryIdle(line) || !Required(line)) return;
  int length;
  const char* a = line.Argument;
  const char* p = a;
  while (*p && *p != ' ') ++p;
  // The address runs to the first space, and the port begins after any further spaces.
  length = (int)(p - a);
  while (*p == ' ') ++p;
  char address[16];
  if (length < 7 || length > 15) {
    ReplyNumbered(line, 44);
    return;
  }
  snprintf(address, sizeof address, "%.*s", length, a);
  if (!ParseIpv4Address(address, nullptr)) {
    ReplyNumbered(line, 44);
    return;
  }
  // A missing port gets a reply of its own, so it has to be caught before atoi turns it into 0.
  if (!*p) {
    ReplyNumbered(line, 38);
    return;
  }
  int port = atoi(p);
  // The port is stored as typed, not as the number, so its length is tested too: "000080" gives 80
  // but is refused for its six characters.
  if (strlen(p) > 5 || port < 1 || port > 65535) {
    ReplyNumbered(line, 44);
    return;
  }
  CopyStringPadded(JoinAddress, address, sizeof JoinAddress);
  CopyStringPadded(JoinPort, p, sizeof JoinPort);
  // Set last, when address and port have both passed and are stored, so a refused command leaves
  // the start mode alone.
  StartMode = 3;
}

static void ReplayWord(const CommandLine& line, int multiplayer) {
  if (!EntryIdle(line) || !Required(line)) return;
  if (!IsPlainFileName(line.Argument)) {
    ReplyNumbered(line, 44);
    return;
  }
  EntryScreen::QueueRequest(line.Argument, multiplayer);
}
static void SprWord(const CommandLine& line) { ReplayWord(line, 0); }
static void MprWord(const CommandLine& line) { ReplayWord(line, 1); }

static int SetupOnly(const CommandLine& line) {
  if (SetupScreen::CanTakeCommands()) return 1;
  Reply(line, "Command is for setup screen");
  return 0;
}

static void AiWord(const CommandLine& line) {
  // A result other than 0 from CheckBusyForAction stops the command. The text passed names the
  // action that was tried.
  if (!SetupOnly(line) || !NotDedicated(line) || CheckBusyForAction("add AI driver")) return;
  if (!line.Argument[0]) {
    // Without a name the next driver is picked. The request takes no parameter, so the pick must
    // come before it.
    PickNextAIName();
    SendAIJoinRequest();
    return;
  }
  int found = -1;
  // Entries with an empty name are passed over, and the loop ends at the first match because found
  // is part of its condition.
  for (int i = 0; i < AI_NAME_COUNT && found < 0; ++i)
    if (AINames[i].Name[0] && strcasecmp(AINames[i].Name, line.Argument) == 0) found = i;
  if (found < 0) {
    Reply(line, "Unknown AI driver");
    return;
  }
  if (AIDriverInRace(AINames[found].Name)) {
    Reply(line, "Driver already in race");
    return;
  }
  // The spelling of the table is used, not the one typed, and it is stored before the request is
  // sent.
  CopyStringPadded(CurrentAIName, AINames[found].Name, AI_NAME_SIZE);
  SendAIJoinRequest();
}

static void ReadyFlag(const CommandLine& line, int flag) {
  if (!SetupOnly(line) || !NotDedicated(line) || CheckBusyForAction("set ready")) return;
  uint8_t packet[4] = {14, (uint8_t)flag, (uint8_t)flag, 0};
  QueueGamePacket(packet, 4);
}
static void ReadyWord(const CommandLine& line) { ReadyFlag(line, 1); }
static void CancelWord(const CommandLine& line) { ReadyFlag(line, 0); }

static void ClearWord(const CommandLine& line) {
  if (!SetupOnly(line)) return;
  uint8_t ids[32];
  // At most 32 ids are filled in. The list is complete before the first packet is queued, and each
  // player gets a packet with his id in the third byte.
  int n = RacePlayerIds(ids, 32);
  for (int i = 0; i < n; ++i) {
    uint8_t packet[4] = {11, 0, ids[i], 0};
    QueueGamePacket(packet, 4);
  }
}

struct WordEntry {
  const char* Word;
  WordHandler Run;
  // Protects everyday words: "join" alone is a command during a race, while "join us" is not taken
  // as one.
  int EmptyArgumentAndRace;  // the word only counts with no argument while a race exists
};

// Searched from the top without regard to case. "spec" is a second spelling of "spectate", so both
// share a handler and the same condition.
static const WordEntry kWords[] = {
    {"run", RunWord, 0},           {"exec", ExecWord, 0},           {"say", SayWord, 0},
    {"echo", EchoWord, 0},         {"exit", ExitWord, 0},           {"view", ViewWord, 0},
    {"ff", FfWord, 0},             {"fov", FovWord, 0},             {"head_tilt", HeadTiltWord, 0},
    {"lateral_shift", LateralWord, 0}, {"forward_shift", ForwardWord, 0}, {"vertical_shift", VerticalWord, 0},
    {"wheel_turn", WheelTurnWord, 0}, {"hidetext", HideTextWord, 0}, {"out", OutWord, 0},
    {"press", PressWord, 0},       {"ctrl", CtrlWord, 0},           {"shift", ShiftWord, 0},
    {"alt", AltWord, 0},           {"axis", AxisWord, 0},           {"invert", InvertWord, 0},
    {"button", ButtonWord, 0},     {"key", KeyWord, 0},             {"shifter", ShifterWord, 0},
    {"autoclutch", AutoClutchWord, 0}, {"gccut", CutWord, 0},       {"gcblip", BlipWord, 0},
    {"ctrlf", CtrlFWord, 0},       {"altf", AltFWord, 0},           {"speedreduce", SpeedReduceWord, 0},
    {"reducehalf", ReduceHalfWord, 0}, {"loadkb", LoadKbWord, 0},   {"savekb", SaveKbWord, 0},
    {"car", CarWord, 0},           {"setup", SetupWord, 0},         {"colour", ColourWord, 0},
    {"player", PlayerWord, 0},     {"join", JoinWord, 1},           {"spectate", SpectateWord, 1},
    {"spec", SpectateWord, 1},     {"leave", LeaveWord, 1},         {"tessel", TesselWord, 0},
    {"mso", MsoWord, 0},           {"sp", SpWord, 0},               {"mp", MpWord, 0},
    {"spr", SprWord, 0},           {"mpr", MprWord, 0},             {"ai", AiWord, 0},
    {"ready", ReadyWord, 0},       {"cancel", CancelWord, 0},       {"clear", ClearWord, 0},
};

int RunCommandWord(const CommandLine& line) {
  for (const WordEntry& w : kWords) {
    if (strcasecmp(w.Word, line.Word) != 0) continue;
    // Moves on instead of refusing, so with no other entry for the word the function returns 0,
    // exactly as for an unknown word, and no reply is sent.
    if (w.EmptyArgumentAndRace && (line.Argument[0] || !CurrentRace)) continue;
    w.Run(line);
    // 1 means that the word was found and its handler ran, even if the handler then refused.
    return 1;
  }
  return 0;
}
