// The vehicle objects of the built game data ("data\veh\<family>.vob"),
// loaded once as the program's start-up loads them: their markers place each
// car's wings, undertray and body aero. Without the data, cars load without
// a model and have only the body's drag at the centre of mass.
#pragma once

void LoadGameVehicleObjects();

struct EObject;
struct ModelTexture;
// The texture entry of a lamp's part: the one its mapping (named for the
// lamp, "l_head" and the like) shows. Null when the model has no such lamp.
ModelTexture* LampTexture(EObject* model, const char* lamp);
