/*
 * Sends the viewed car's state over UDP to two independent outputs, each at its own interval in
 * race steps. Connecting prepares an output's socket and the ID behind its record; SendTelemetry
 * then fills the record in place and sends it when due. The motion output also needs StepMotion
 * called at each fixed step, because its acceleration comes from a smoother that carries history
 * between records.
 */
#include "remote/telemetry_outputs.h"

#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/window_services_pending.h"
#include "net/connect_slots.h"
#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "platform/net_sockets.h"
#include "race/game_session.h"
#include "race/motion_records.h"
#include "race/race.h"
#include "screens/dashboard.h"
#include "ui/message_lines.h"

TelemetryOutput Movara::Output{-1, 0, 0, Movara::RecordSize, {}};
TelemetryOutput Dialix::Output{-1, 0, 0, Dialix::RecordSize, {}};

namespace {

MotionSmoother Motion;
// Tells whose history Motion holds. It is only compared with other pointers, never followed.
const Car* SmoothedCar = nullptr;

void CloseOutput(TelemetryOutput& out) {
  if (out.Socket >= 0) SocketClose(out.Socket);
  out.Socket = -1;
  out.Open = 0;
}

int Fail(TelemetryOutput& out, const char* name, const char* why) {
  char line[80];
  snprintf(line, sizeof line, "%s::UDPConnect : %s", name, why);
  AddMessage(line, &TextPalette.LightRed, -1);
  CloseOutput(out);
  return 0;
}

int Connect(TelemetryOutput& out, const char* name, const char* ip, const char* port, int id) {
  // Closing first releases the socket of an earlier connection, so connecting again does not leak
  // it.
  CloseOutput(out);
  uint32_t address = 0;
  const int portNumber = ParsePort(port);
  out.Socket = UdpOpen(NetAddress{0, 0});
  if (out.Socket < 0) return Fail(out, name, "could not create socket");
  // A port text that parses to 0 fails here, and Fail closes the socket just opened.
  if (!ResolveIPv4(ip, &address) || !portNumber || !UdpConnect(out.Socket, NetAddress{address, (uint16_t)portNumber}))
    return Fail(out, name, "connect failed");
  out.Open = 1;
  out.LastSent = 0;
  const uint32_t word = (uint32_t)id;
  // The ID goes in once, low byte first, right behind the record. For Dialix it takes bytes 92 to
  // 95, the last of Record.
  for (int i = 0; i < 4; ++i) out.Record[out.Size + i] = (uint8_t)(word >> (8 * i));
  return 1;
}

void SendOutput(const TelemetryOutput& out, int id) {
  if (out.Open) SocketSend(out.Socket, out.Record, out.Size + (id ? 4 : 0));
}

// With the last record at step 500 and a delay of 10, the next is due from step 510.
int Due(const TelemetryOutput& out, uint32_t step, int delay) { return out.Open && step >= out.LastSent + (uint32_t)delay; }

}  // namespace

int Movara::UDPConnect() { return Connect(Output, "Movara", Config::MovaraIP, Config::MovaraPort, Config::MovaraID); }
void Movara::Close() { CloseOutput(Output); }
void Movara::Send() { SendOutput(Output, Config::MovaraID); }

void Movara::StepMotion(const Car* viewed) {
  if (!Output.Open || !viewed) return;
  // Another car starts a fresh smoother, or the difference between two cars' velocities would
  // appear as acceleration.
  if (viewed != SmoothedCar) Motion = MotionSmoother{}, SmoothedCar = viewed;
  Motion.Step(viewed->Velocity, 0.01f);
}

int Dialix::UDPConnect() { return Connect(Output, "Dialix", Config::DialixIP, Config::DialixPort, Config::DialixID); }
void Dialix::Close() { CloseOutput(Dialix::Output); }
void Dialix::Send() { SendOutput(Dialix::Output, Config::DialixID); }

void OpenTelemetryOutputs() {
  if (Config::MovaraMode != 0 && !MultiplayerReplayPlaying) Movara::UDPConnect();
  if (Config::DialixMode != 0) Dialix::UDPConnect();
}

void SendTelemetry(const GameSession* session) {
  const Race* race = CurrentRace;
  const Car* viewed = session ? session->ViewedCar : nullptr;
  if (!race || !viewed) return;
  const uint32_t step = race->StepCounter;
  const int replay = GameState == 3;
  TelemetryOutput& motion = Movara::Output;
  if (Due(motion, step, Config::MovaraDelay)) {
    const int mode = Config::MovaraMode;
    // The remote mode sends from any view, the other modes only from view modes 3 and up.
    const int view = mode == TELEMETRY_MODE_REMOTE || ViewMode >= 3;
    // Online, outside a replay, only the local car is sent. Otherwise the game must be in state 2,
    // or in a replay with mode 2 or higher.
    const int whose = IsOnline() && !replay ? viewed == session->LocalCar
                                            : GameState == 2 || (replay && mode >= 2);
    if (view && whose) {
      // If the smoother holds another car's history, zero acceleration is sent instead.
      FillMovaraPack(*viewed, step, viewed == SmoothedCar ? Motion.Acceleration : Vec3{}, motion.Record);
      Movara::Send();
      // LastSent moves only when a record went out, so one held back by the view stays due and
      // goes out in the first frame that allows it.
      motion.LastSent = step;
    }
  }
  // The dashboard record of the viewed car; during a replay only in mode 2 and up.
  TelemetryOutput& dash = Dialix::Output;
  const int playback = replay || MultiplayerReplayPlaying;
  if (Due(dash, step, Config::DialixDelay) && (!playback || Config::DialixMode >= 2)) {
    DialixPack pack;
    FillDialixPacket(&pack, viewed, session->LocalCar);
    memcpy(dash.Record, pack.Bytes, sizeof pack.Bytes);
    Dialix::Send();
    dash.LastSent = step;
  }
}
