// Interface sounds: 0 a press on an element, 2 information, 3 a refused
// character, chat line or command, 4 errors and alerts (least form: sound is
// off, so nothing plays).
#pragma once

void PlayInterfaceSound(int n);
// Tests watch the requests: while set, every request goes to the hook.
void SetInterfaceSoundHook(void (*hook)(int n));
