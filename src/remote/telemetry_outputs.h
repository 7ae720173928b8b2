// The two one-way UDP outputs of the viewed car's state: Movara, the motion
// record for motion platforms, and Dialix, the dashboard record for outside
// gauges. Each has its own connected socket and five settings ("Movara Mode ",
// "Movara Delay ", "Movara IP ", "Movara Port ", "Movara ID " and the same for
// Dialix); records go out at most once every Delay race steps, with the ID
// behind them when it is not 0.
#pragma once
#include <cstdint>

class Car;
struct GameSession;

// Mode 3: switched on by the remote controller for this run (saved as 0).
enum { TELEMETRY_MODE_REMOTE = 3 };

struct TelemetryOutput {
  int Socket = -1;
  int Open = 0;
  uint32_t LastSent = 0;  // race step of the last record sent
  int Size = 0;           // record bytes, the ID not counted
  uint8_t Record[96]{};   // the record with room for the ID behind it
};

namespace Movara {
enum { RecordSize = 64 };
extern TelemetryOutput Output;
// Closes the output first; 1 when the socket is open on the settings' address.
int UDPConnect();
void Close();
void Send();
// The viewed car's smoothed acceleration, kept step by step for the record.
void StepMotion(const Car* viewed);
}  // namespace Movara

namespace Dialix {
enum { RecordSize = 92 };
extern TelemetryOutput Output;
int UDPConnect();
void Close();
void Send();
}  // namespace Dialix

// Session start: the outputs whose mode is not 0 (the motion output not while a
// multiplayer replay plays).
void OpenTelemetryOutputs();
// The records due this frame, after the fixed steps.
void SendTelemetry(const GameSession* session);
