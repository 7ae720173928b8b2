// The sound stream, fed one block of 441 samples per physics step.
#pragma once

struct PhysicsList;

// Mixes the next block of the sound stream; does nothing while sound is off.
void SoundStreamFill(PhysicsList* list, int FramePosition);
// Stops the mixing stream while it runs; the next fill starts it again.
void StopSoundStream();
