/*
 * Switches sound output on and off and reports its failures. SoundMode guards both ways: InitSound
 * does nothing when sound is on, ShutdownSound nothing when it is off, so either may be called
 * repeatedly. The samples have a longer life than the device and survive a toggle.
 */
#include "sound/sound_system.h"

#include <cstdio>

#include "frame/globals.h"
#include "platform/audio_device.h"
#include "sound/interface_sound.h"
#include "sound/music_stream.h"
#include "sound/sample_table.h"
#include "sound/sound_stream.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int SoundMode;
int MusicOn;

static void SoundLine(const char* title, const char* tag, int code) {
  char detail[96];
  snprintf(detail, sizeof detail, "(%s %d)", tag, code);
  AddMessageLatin(title, detail, &TextPalette.LightRed);
}

void SoundError(const char* tag, int code) {
  // Since the shutdown below clears SoundMode, a run of failures shows one line, not many.
  if (!SoundIsOn()) return;
  SoundLine("No sound", tag, code);
  ShutdownSound();
}

void SoundWarning(const char* tag, int code) { SoundLine("Sound error", tag, code); }

int InitSound() {
  if (SoundIsOn()) return 1;
  if (DedicatedMode) return 0;  // a dedicated host is silent
  const char* call = "";
  const int code = AudioOpen(&call);
  if (code) {
    char tag[64];
    snprintf(tag, sizeof tag, "%s:I", call);
    SoundWarning(tag, code);
    return 0;
  }
  // Set before the buffers are made, because SoundError acts only while sound is on; the return
  // value then reflects a shutdown during set-up.
  SoundMode = 1;
  MusicOn = 0;
  CreateStreamBuffer();
  CreateInterfaceBuffers();
  return SoundIsOn();
}

void ShutdownSound() {
  if (!SoundIsOn()) return;
  StopMusic(1);
  StopSoundStream();
  ReleaseInterfaceBuffers();
  SoundMode = 0;
  MusicOn = 0;
  // ReleaseStreamBuffer still calls AudioStreamStop, so the device is closed after it.
  ReleaseStreamBuffer();
  AudioClose();
}

void RestartSound() {
  ShutdownSound();
  InitSound();
}

void SoundStartup() {
  AllocateMusicWindow();
  LoadInterfaceSamples();
  InitSound();
}

void SoundShutdown() {
  ShutdownSound();
  ClearInterfaceSoundQueue();
  FreeInterfaceSamples();
  FreeMusicWindow();
}

void ToggleSound() {
  if (SoundIsOn())
    ShutdownSound();
  else
    InitSound();
  char text[64];
  snprintf(text, sizeof text, "SHIFT + N : Sound - %s", SoundIsOn() ? "On" : "Off");
  AddMessage(text, &TextPalette.LightGrey, -1);
}

void ReinitialiseSound() {
  RestartSound();
  AddMessage("Reinitialised Sound", &TextPalette.LightGrey, -1);
  ClearInterfaceSoundQueue();
  FreeInterfaceSamples();
  LoadInterfaceSamples();
}

int PauseMusicOutput() {
  if (!SoundIsOn() || !MusicOn) return 0;
  MusicOn = 0;
  AudioMusicPlay(0);
  return 1;
}

// Sets MusicOn without checking that music was playing, so call it only after PauseMusicOutput
// returned 1.
void ResumeMusicOutput() {
  if (!SoundIsOn()) return;
  AudioMusicPlay(1);
  MusicOn = 1;
}
