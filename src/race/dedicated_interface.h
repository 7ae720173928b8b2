// What a race shows on a dedicated host, or after an exit request or the
// loss of the host: the frame rate, the message lines under it and the
// centre message.
#pragma once

struct GameSession;

// The frames-per-second figure over the last 16 frames as "%.1f".
void FormatFrameRate(char* out, int size);
void DrawDedicatedInterface(GameSession* session);
