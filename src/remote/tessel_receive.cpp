// What the controller sends: its initialisation, requests for reports, the
// camera, keys, state flags, display modes, typed lines and messages, the
// pause and single steps, and the motion and dashboard outputs.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "frame/text_commands.h"
#include "graphics/view.h"
#include "platform/clock.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_camera.h"
#include "race/session_commands.h"
#include "race/viewed_car.h"
#include "race/votes.h"
#include "remote/tessel.h"
#include "remote/tessel_link.h"
#include "remote/telemetry_outputs.h"
#include "sound/sound_system.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/free_view.h"
#include "world/world.h"

int PendingClockSteps = 0;
int KeptSpeedupOption = -1;

namespace {

const float Pi = 3.14159265f;

// The top byte is made unsigned before the shift, since shifting it as an int could overflow.
int32_t Get32(const uint8_t* p) { return (int32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void Put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v), Put16(p + 2, v >> 16); }
// Sends the float's bit pattern, low byte first, without converting the number.
void PutFloatBits(uint8_t* p, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  Put16(p, v), Put16(p + 2, v >> 16);
}

void Warn(const char* text) {
  if (!(TesselFlags & TESSEL_QUIET)) AddMessage(text, &TextPalette.LightRed, -1);
}

int Is(const uint8_t* p, const char* id) { return p[0] == id[0] && p[1] == id[1] && p[2] == id[2]; }

// Restarts the 20 s after which Poll would send a keep-alive ACK.
void Answered() { Link.LastReply = Link.Now; }

// The packet holds the reply port at 4, the flags at 6, the report interval in seconds at 7 and
// the password at 8 to 23. An interval byte of 5 becomes 5000 ms.
void Accept(const uint8_t* p, const NetAddress& from) {
  // The 17th byte stays zero, so a password filling all 16 bytes still ends.
  char password[17] = {};
  memcpy(password, p + 8, 16);
  // Upper and lower case are treated alike, and with no GameAdmin set the password is not
  // compared.
  if (Config::GameAdmin[0] && strncasecmp(Config::GameAdmin, password, 16) != 0) {
    Warn("Tessel : Admin password does not match");
    return;
  }
  // Drops the packets queued for an earlier controller and leaves state 2 while the link's fields
  // are replaced.
  TesselClose();
  Link.Peer = from;
  Link.ReplyPort = Get16(p + 4);
  TesselFlags = p[6];
  Link.ReportInterval = p[7] * 1000;
  Link.Now = Link.LastReceive = Link.LastReply = TimeGetTime();
  Link.NextReport = Link.Now + (uint32_t)Link.ReportInterval;
  Link.NextResend = Link.Now + 100;
  char line[40];
  snprintf(line, sizeof line, "TesselInit : port %d", Link.ReplyPort);
  AddMessage(line, &TextPalette.LightGrey, -1);
  // Set after the line above, as message lines are copied to the controller only in state 2.
  TesselState = 2;
  // Gives Poll its starting point, so the first state packet goes out only after something has
  // changed.
  Tessel::BuildState(Link.LastState);
}

void AnswerVersion() {
  uint8_t p[20] = {'V', 'E', 'R', 0};
  // At most 8 bytes are copied, so a long version text cannot run into the next field at 12.
  memcpy(p + 4, VersionText, strnlen(VersionText, 8));
  memcpy(p + 12, "Kivora", 6);
  Put16(p + 18, Tessel::ProtocolVersion);
  Tessel::Send(p, sizeof p);
}

// The range is symmetric: an angle of Pi scales to 32768 and becomes 32767, and -Pi becomes
// -32767.
int16_t Clamp16(float v) { return (int16_t)(v > 32767.0f ? 32767 : v < -32767.0f ? -32767 : (int)std::lround(v)); }

void AnswerCamera() {
  uint8_t p[32] = {'C', 'P', 'P', 0};
  // A dedicated host answers with the id and zeros, as the remaining fields come from a view.
  if (!DedicatedMode) {
    // The flags must be current, because they choose between absolute and relative position below
    // and are copied into bytes 30 and 31.
    Tessel::BuildState(Link.LastState);
    const GameSession* session = TheSession;
    PutFloatBits(p + 24, Config::DriverFOV);
    if (TheFreeView && CurrentView) {
      // The free camera: where it is (from the viewed car with state flag 32) and how it looks.
      FixedVec at = CurrentView->Position;
      if ((Link.LastState[8] & 32) && session && session->ViewedCar) {
        const FixedVec car = session->ViewedCar->Position;
        // The subtraction is done unsigned so that distant positions wrap instead of overflowing a
        // signed value.
        at = FixedVec{(int32_t)((uint32_t)at.x - (uint32_t)car.x), (int32_t)((uint32_t)at.y - (uint32_t)car.y),
                      (int32_t)((uint32_t)at.z - (uint32_t)car.z)};
      }
      Put32(p + 4, (uint32_t)at.x), Put32(p + 8, (uint32_t)at.y), Put32(p + 12, (uint32_t)at.z);
      Put16(p + 16, (uint32_t)CurrentView->Heading);
      Put16(p + 18, (uint32_t)CurrentView->Pitch);
      Put16(p + 20, (uint32_t)CurrentView->Roll);
      PutFloatBits(p + 24, Config::EditorFOV);
    } else if (ViewMode >= 3 && session) {
      float yaw = 0, pitch = 0, roll = 0;
      GetHeadLookAngles(&yaw, &pitch, &roll);
      // Radians become 16-bit angle units, with Pi/2 giving 16384.
      Put16(p + 16, (uint16_t)Clamp16(yaw * 32768.0f / Pi));
      Put16(p + 18, (uint16_t)Clamp16(pitch * 32768.0f / Pi));
      Put16(p + 20, (uint16_t)Clamp16(roll * 32768.0f / Pi));
    } else if (CurrentView) {
      Put16(p + 16, (uint32_t)CurrentView->Heading);
      Put16(p + 18, (uint32_t)CurrentView->Pitch);
    }
    const int viewed = session ? FindSlotOfViewedCar(session) : -1;
    // 255 stands for no viewed car, the same value SetCamera reads as leaving the car unchanged.
    p[22] = (uint8_t)(viewed < 0 ? 255 : viewed);
    p[23] = (uint8_t)ViewMode;
    p[30] = Link.LastState[8], p[31] = Link.LastState[9];
  }
  Tessel::Send(p, sizeof p);
}

void Outputs(int dialix, int32_t delay) {
  TelemetryOutput& out = dialix ? Dialix::Output : Movara::Output;
  int& mode = dialix ? Config::DialixMode : Config::MovaraMode;
  // A delay of 0 is the request to close. The mode goes to 0 as well, so the next session start
  // does not open the output again.
  if (DedicatedMode || delay == 0) {
    AddMessage(dialix ? "Dialix closed" : "Movara closed", &TextPalette.LightGrey, -1);
    dialix ? Dialix::Close() : Movara::Close();
    mode = 0;
    return;
  }
  AddMessage(dialix ? "Dialix enabled" : "Movara enabled", &TextPalette.LightGrey, -1);
  (dialix ? Config::DialixDelay : Config::MovaraDelay) = delay < 1 ? 1 : delay > 100 ? 100 : delay;
  // An open output only takes the new delay and keeps its socket and address.
  if (out.Open) return;
  char* ip = dialix ? Config::DialixIP : Config::MovaraIP;
  char* port = dialix ? Config::DialixPort : Config::MovaraPort;
  // The controller's own address and reply port replace the settings, so the records go to the
  // program that asked for them.
  FormatIPv4(Link.Peer.Ip, ip);
  snprintf(port, 8, "%u", (unsigned)Link.ReplyPort);
  // A mode that is already set is kept; only a switched-off output gets the remote mode.
  if (mode == 0) mode = TELEMETRY_MODE_REMOTE;
  // In other game states only the settings change, and OpenTelemetryOutputs connects when a
  // session starts.
  if (GameState == 2 || GameState == 3) dialix ? Dialix::UDPConnect() : Movara::UDPConnect();
}

void PressKey(const uint8_t* p) {
  // The real Shift and Ctrl states are put back after the call, so a remote key leaves no modifier
  // held. Bit 0 of p[5] is Shift and bit 1 is Ctrl: 3 means both.
  const int shift = ShiftHeld, ctrl = CtrlHeld;
  ShiftHeld = p[5] & 1;
  CtrlHeld = (p[5] >> 1) & 1;
  int code = p[4];
  if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_KEY, &code);
  ShiftHeld = shift, CtrlHeld = ctrl;
}

void SetStateFlag(int flag, int on) {
  switch (flag) {
    case 32: ScreenOptions = on ? ScreenOptions | 0x400 : ScreenOptions & ~0x400; break;
    case 64: ScreenOptions = on ? ScreenOptions | 0x8 : ScreenOptions & ~0x8; break;
    case 128: RaceInterfaceShown = on; break;
    case 1024:
      // Only the first change keeps the old option; a later one would store the controller's own
      // value.
      if (KeptSpeedupOption < 0) KeptSpeedupOption = Config::MPSpeedupOpt;
      Config::MPSpeedupOpt = on;
      break;
    case 4096:
      // This flag works the other way round: on silences the sound and off starts it. Testing the
      // present state avoids starting or stopping it twice.
      if (on && SoundIsOn()) ShutdownSound();
      else if (!on && !SoundIsOn()) InitSound();
      break;
    default: Warn("Unknown StateFlagsPack"); break;
  }
}

void ChangeCamera(const uint8_t* p) {
  if (!CurrentRace) return;
  // 255 leaves the view mode or the slot as it is.
  if (p[5] != 255) SetViewMode(p[5]);
  // A player id other than 0 takes precedence, and the slot in p[4] is then ignored even if no
  // player has that id.
  if (p[6] != 0) {
    for (int i = 0; i < CurrentRace->SlotCount; ++i)
      if (CurrentRace->Slots[i].Info.PlayerId == p[6]) ViewPlayer(i);
  } else if (p[4] != 255) {
    ViewPlayer(p[4]);
  }
}

void ChangeDisplayMode(const uint8_t* p) {
  if (CurrentWorld && CurrentWorld->IsLoading()) return;
  const int bits = Get32(p + 4), refresh = Get32(p + 8), w = Get32(p + 12), h = Get32(p + 16);
  // A size of 0 by 0 asks for the window; if already windowed, nothing happens.
  if (w == 0 && h == 0) {
    if (!StartWindowed) PendingWindowed = 1;
    return;
  }
  int found = -1;
  if (AdapterCount > 0) {
    const AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
    for (int i = 0; i < a.modeCount && a.modes; ++i) {
      const DisplayModeRecord& m = a.modes[i];
      // Size and colour depth must match exactly, while the refresh rate may be lower than asked.
      // The search goes on to the end, so the last match is used.
      if ((int)m.width == w && (int)m.height == h && (m.is16Bit ? 16 : 32) == bits && !m.reserved &&
          (int)m.refreshRate <= refresh)
        found = i;
    }
  }
  // A mode that is already running full screen is not set again.
  if (found < 0) Warn("Tessel : unavailable screen mode");
  else if (StartWindowed || found != ChosenModeIndex) PendingModeIndex = found;
}

void SetCamera(const uint8_t* p) {
  if (DedicatedMode) return;
  GameSession* session = TheSession;
  // The view, the car and the head look are noted before SetViewMode and ViewPlayer change them;
  // the comparisons below need the former values.
  const int oldView = ViewMode;
  const int oldViewed = session ? FindSlotOfViewedCar(session) : -1;
  const int headWasOn = IsHeadLookActive();
  memcpy(Link.Camera, p, 32);
  if (p[23] != 255) SetViewMode(p[23]);
  if (p[22] != 255) ViewPlayer(p[22]);
  const uint16_t flags = Get16(p + 30);
  uint16_t time = Get16(p + 28);
  if (flags & 8) {
    // The free view takes position, angles, field of view and time from it.
    Link.CameraRequest = 1;
    if (!TheFreeView && session) {
      // The time is cleared in the stored record too, because the free view takes it from there.
      Put16(Link.Camera + 28, 0), time = 0;
      OpenFreeView(session);
    }
    // In free view the head look is not touched.
    return;
  }
  if (TheFreeView) {
    // Leaving the free view or changing the mode or car is a jump, so the packet's time is dropped
    // and the head angles are given with time 0.
    time = 0;
    FreeView::Leave();
  } else if (ViewMode != oldView || (session && FindSlotOfViewedCar(session) != oldViewed)) {
    time = 0;
  }
  if (ViewMode < 3) return;
  if (flags & 8192) {
    if (!headWasOn && time) ResetHeadLookFilters();
    // The signed cast turns the upper half of the range into negative angles: 16384 gives Pi/2 and
    // 49152 gives -Pi/2. The time changes from milliseconds to seconds.
    SetHeadLookAngles((int16_t)Get16(p + 16) * Pi / 32768.0f, (int16_t)Get16(p + 18) * Pi / 32768.0f,
                      (int16_t)Get16(p + 20) * Pi / 32768.0f, time / 1000.0f);
  } else {
    ResetHeadLook();
  }
}

void MessageToConnection(const uint8_t* p) {
  // The text fills bytes 8 to 71, and a zero in the last one guarantees that it ends inside the
  // packet.
  if (p[71] != 0) {
    Warn("Invalid MTC packet");
    return;
  }
  int target = p[4];
  // A player id replaces the connection in p[4]. An id that no player has ends here without an
  // answer.
  if (p[5] != 0) {
    target = -1;
    for (int i = 0; CurrentRace && i < CurrentRace->SlotCount; ++i)
      if (CurrentRace->Slots[i].Info.PlayerId == p[5]) target = CurrentRace->Slots[i].Info.Connection;
    if (target < 0) return;
  }
  const char* text = (const char*)p + 8;
  // Connection 0 is this computer, so the line is shown directly; the others get the same 68-byte
  // text packet that SendKickText builds.
  if (target == 0) {
    AddInfoMessage(text);
  } else if (target < ConnectionCount) {
    uint8_t packet[68] = {43, 0, 0, 0};
    memcpy(packet + 4, text, 64);
    SendPacketToConn(target, packet, sizeof packet);
  }
}

// Handles the 8-byte packets, most with one 32-bit value at byte 4. Requests that are answered
// also call Answered, and an index outside its list gets neither a reply nor a warning.
void Small(const uint8_t* p) {
  const int32_t v = Get32(p + 4);
  const Race* race = CurrentRace;
  if (Is(p, "VER")) AnswerVersion(), Answered();
  else if (Is(p, "SSP")) Outputs(0, v);
  else if (Is(p, "SSG")) Outputs(1, v);
  else if (Is(p, "SCP")) AnswerCamera(), Answered();
  else if (Is(p, "SST")) Tessel::Send(Link.LastState, 28), Answered();
  else if (Is(p, "TSC")) {
    AddMessage("TesselClose : waiting for connection", &TextPalette.LightGrey, -1);
    TesselClose();
  } else if (Is(p, "VTC")) {
    // Only the host cancels, and only a pending action. Request 8 is queued as a game packet
    // instead of calling CancelVotes here.
    if (OnlineMode == ONLINE_HOST && PendingAction != ActionNone) {
      const uint8_t cancel[4] = {17, 8, 0, 0};
      QueueGamePacket(cancel, sizeof cancel);
    }
  } else if (Is(p, "GTH")) Tessel::SendSmall("RTP", race ? (int32_t)race->StepCounter : 0), Answered();
  else if (Is(p, "TMS")) TimeStopped = v != 0;
  else if (Is(p, "STP")) {
    // At most 100,000 steps (1,000 s of game time) wait at once.
    if (TimeStopped && v > 0) PendingClockSteps = v > 100000 - PendingClockSteps ? 100000 : PendingClockSteps + v;
  } else if (Is(p, "ACK")) {
    if (!AcknowledgePacket((uint16_t)v)) Warn("Tessel : ACK for unknown packet");
  } else if (Is(p, "SCH")) {
    if (DedicatedMode < 2) PressKey(p);
  } else if (Is(p, "SFP")) SetStateFlag(Get16(p + 4), p[6]);
  else if (Is(p, "SCC")) ChangeCamera(p);
  else if (Is(p, "RES")) {
    if (race && v >= 0 && v < race->ResultCount) Tessel::SendResult(race->Results[v], -1, v), Answered();
  } else if (Is(p, "NPL")) {
    if (race && v >= 0 && v < race->SlotCount) Tessel::SendNewPlayer(v), Answered();
  } else if (Is(p, "NCN")) {
    if (v >= 0 && v < ConnectionCount) Tessel::SendNewConn(v), Answered();
  } else if (Is(p, "NLP")) Tessel::SendNodeLap(), Answered();
  else if (Is(p, "MCI")) Tessel::SendCarInfo(), Answered();
  else if (Is(p, "NLI")) {
    // The interval is in milliseconds: 0 or less stops the reports, and 1 to 99 is raised to 100.
    Link.ReportInterval = v <= 0 ? 0 : v < 100 ? 100 : v;
    // The first report comes one full new interval from now, whatever was planned before.
    Link.NextReport = Link.Now + (uint32_t)Link.ReportInterval;
  } else if (Is(p, "TSM")) Tessel::SendMultiInfo(1), Answered();
  else Warn("Unknown TesselPack");
}

}  // namespace

void ReceiveTesselPacket(const uint8_t* p, int n, const NetAddress& from) {
  // Too short a datagram, or one without the zero after the id, is dropped without a warning.
  if (n < 4 || p[3] != 0) return;
  // The initialisation is handled before the state and address tests, so a new controller can take
  // over an existing link.
  if (n == 24 && Is(p, "TSI")) {
    Accept(p, from);
    return;
  }
  if (TesselState != 2) {
    Warn("Tessel : packet received before TSI packet");
    return;
  }
  // Only the address is compared; the controller may send from another port.
  if (from.Ip != Link.Peer.Ip) {
    Warn("Tessel : packet from unauthorised IP address");
    return;
  }
  // Any packet from the controller's address postpones the 120 s time-out, even one found to be
  // unknown below.
  Link.LastReceive = Link.Now;
  switch (n) {
    case 8: Small(p); break;
    case 20:
      if (Is(p, "MOD")) ChangeDisplayMode(p);
      else Warn("Unknown TesselPack");
      break;
    case 32:
      if (Is(p, "CPP")) SetCamera(p);
      else Warn("Unknown TesselPack");
      break;
    case 68:
      // The text fills bytes 4 to 67, and the last byte must be zero so that it can be read as a
      // string. MaySendText then decides whether it is carried out.
      if (!Is(p, "MST")) Warn("Unknown TesselPack");
      else if (p[67] != 0) Warn("Invalid MST packet");
      else if (MaySendText((const char*)p + 4, 0)) ExecuteTextCommand(CurrentScreen, (const char*)p + 4, 0);
      break;
    case 72:
      if (Is(p, "MTC")) MessageToConnection(p);
      else Warn("Unknown TesselPack");
      break;
    default: {
      char line[40];
      snprintf(line, sizeof line, "Unknown packet (%d bytes)", n);
      Warn(line);
    }
  }
}
