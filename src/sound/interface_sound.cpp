#include "sound/interface_sound.h"

static void (*SoundHook)(int) = nullptr;

void PlayInterfaceSound(int n) {
  if (SoundHook) SoundHook(n);
}

void SetInterfaceSoundHook(void (*hook)(int n)) { SoundHook = hook; }
