// What definitions older than version 251 leave to the model: the mirror
// objects' values and places, and the dial set named by the textures.
#pragma once

struct EObject;

// Every object of type 10 below and including the object: both values 1280,
// and an old place replaced by its new one.
void UpdateOldMirrorObjects(EObject* object);
// The dial set of the last "s_clock..." texture name of the model (1..5), 0
// when it names none.
int ClockTypeFromTextures(const EObject* object);
