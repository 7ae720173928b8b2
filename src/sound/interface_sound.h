// Interface sounds: 0 a press on an element, 1 a message, 2 information,
// 3 a refused character, chat line or command, 4 errors and alerts. In the
// menus each plays from its own voice; while the mixing stream runs they are
// queued (at most 8) and mixed into the stream's blocks.
#pragma once

void PlayInterfaceSound(int n);
void QueueInterfaceSound(int n);
// Adds the queued sounds into a stereo float block of at most 441 frames.
void MixQueuedInterfaceSounds(float* block, int frames);
int QueuedInterfaceSoundCount();
void ClearInterfaceSoundQueue();
// The five voices: 2,205 silent frames, then the sample at the interface
// volume. 1 unless a voice failed in a way that shuts sound down.
int CreateInterfaceBuffers();
void ReleaseInterfaceBuffers();
// Tests watch the requests: while set, every request goes to the hook.
void SetInterfaceSoundHook(void (*hook)(int n));
