// Sound output: the on/off state, start and shutdown, failures, and the
// music output's pause around long blocking work.
#pragma once

// 0 off, 1 on, 2 on with music streaming; sound is on in modes 1 and 2.
extern int SoundMode;
// 1 while the music ring plays.
extern int MusicOn;
inline int SoundIsOn() { return SoundMode != 0; }

// Start-up ("init sound"): the music read window, the samples, the device.
void SoundStartup();
// Shutdown ("close sound"): the device, the samples, the read window.
void SoundShutdown();
// Opens the device and its buffers; nothing when sound is on. 1 when on.
int InitSound();
// Closes everything that InitSound made; only when sound is on.
void ShutdownSound();
void RestartSound();
// The light-red "No sound" line with "(tag code)"; SoundError then shuts
// sound down, SoundWarning (titled "Sound error") leaves it on.
void SoundError(const char* tag, int code);
void SoundWarning(const char* tag, int code);
// Shift+N: sound off when on, else on; says "SHIFT + N : Sound - On/Off".
void ToggleSound();
void ReinitialiseSound();
// 1 when the music was playing and is now halted.
int PauseMusicOutput();
void ResumeMusicOutput();
