#include "sound/sound_stream.h"

// Sound output does not exist yet: sound is always off.
void SoundStreamFill(PhysicsList* list, int FramePosition) {}
void StopSoundStream() {}
