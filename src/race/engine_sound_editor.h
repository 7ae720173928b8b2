// The engine-sound editor over a session: the viewed car's engine-sound
// values changed live, engine files loaded and saved, packs applied to every
// car code, and the engine's waves loaded and saved.
#pragma once

class Car;
struct EngineSound;
struct GameSession;
struct Screen;

// The car the editor works on (the session's viewed car) and the session's
// copy of its sound block; null when there is none.
extern Car* EngineEditorCar;
extern EngineSound EngineSoundCopy;

// After a slider change: the recording speeds are rounded (turbo to 5000 rpm,
// gear whine to 500) and the copy goes into the car's engine.
void OnEngineSoundEdited();
// data\engine\<name>.eng from and to the car's engine; 1 on success.
int SaveEngineFile(const char* name);
int LoadEngineFile(const char* name);
// "%s_%s" (car code, pack) for every car code; the number of cars that got
// an engine ("No files in pack", "New engine sound for %s only", "... for %d
// cars").
int LoadEnginePack(const char* name);
// Wave groups 0..7 (the engine's sample slots) from and to
// data\engine\<name>.wav; 1 on success.
int LoadEngineWave(int group, const char* name);
int SaveEngineWave(int group, const char* name);
// The most values a group's wave may hold, and whether it loops.
int EngineWaveLimit(int group, int* loops);
// The editor's rows over the game (the game frame draws them while the
// overlay mode is 2): a slider for each value, the file buttons and
// "CLIPPING" while the sound output clips.
void DrawEngineSoundEditor(Screen* owner);
// The row of a wave group (0..9, the car sound's enable bits) at y: "on"/"off"
// toggles the group, "solo" makes it the only one heard (again: all heard),
// and groups 0..7 load and save their wave.
void DrawWaveRows(Screen* owner, float y, int group);
void OnWaveButton(Screen* owner, int group);  // 0..9 load, 10.. save (group - 10)
void ToggleWaveGroup(int group);
void SoloWaveGroup(int group);
// 2 save, 3 undo, 4 close, 5 load, 6 pack: the buttons' actions.
void OnEngineButton(Screen* owner, int kind);
// Set by the game session: closes the editor (overlay mode back to 0).
extern void (*CloseEngineSoundEditor)();
// The game frame's part: while the overlay mode is 2 the editor works on
// the viewed car (a newly viewed car's block becomes the copy) and, when
// the frame draws and no screen covers the game, its rows and wave rows
// are shown; otherwise it has no car.
void RunEngineSoundEditor(GameSession* session, int drawing);
