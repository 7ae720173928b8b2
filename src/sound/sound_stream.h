// The mixing stream: one block of 441 stereo frames per physics step, written
// a lead ahead of the device's write cursor into the 28,224-frame stream ring.
#pragma once

struct PhysicsList;

enum { StreamBlockFrames = 441 };

extern int StreamRunning;
extern int StreamFillCursor;
extern float StreamRateFactor;  // the replay speed factor the ring was made for; 0 none
// The pending session action's countdown in hundredths (0 none): the car
// volume fades out over its last second. The game session keeps it.
extern int StreamFadeCountdown;

// Mixes the next block(s) of the stream after a physics step. mode: 0 for a
// step of a frame's catch-up loop but the last, 1 or 2 on the last.
void SoundStreamFill(PhysicsList* list, int mode);
void StopSoundStream();
// Makes the stream ring for the replay speed factor; 0 when the factor lies
// outside [0.24, 1.01).
int CreateStreamBuffer();
void ReleaseStreamBuffer();
