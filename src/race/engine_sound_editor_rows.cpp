// The engine-sound editor's rows: sliders over the session's copy of the
// viewed car's sound block, and the file buttons.
#include <cstdio>
#include <cstring>

#include "frame/screen.h"
#include "physics/car.h"
#include "race/engine_sound_editor.h"
#include "race/game_session.h"
#include "sound/car_sound.h"
#include "sound/car_sound_scene.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/ui_elements.h"

void (*CloseEngineSoundEditor)() = nullptr;

namespace {

// One slider: the label holds the number format for its value, and Index picks the slot, so rows
// can stand in a different order from the values.
struct SliderRow {
  const char* Label;
  int Index;  // in the sound block's values
  float Min, Max;
};

// Row order is screen order. The indexes 0 to 28 each appear once; a repeated one would give two
// sliders over the same value.
const SliderRow kRows[] = {
    {"Exhaust pulse tone %.1f", 4, 1, 3},         {"Off power tone %.2f", 5, 0.1f, 1},
    {"Off power volume %.2f", 6, 0.1f, 1},        {"Idle volume boost %.2f", 7, 0, 1},
    {"Unevenness %.2f", 3, 0, 0.05f},             {"Exhaust pipe tone %.0f", 0, 20, 50},
    {"Tone variation %.2f", 1, 0, 1},             {"Header MIX %.2f", 26, 0, 1},
    {"Collector MIX %.2f", 27, 0, 1},             {"Tail MIX %.2f", 28, 0, 1},
    {"Silencers %.2f", 2, 0.15f, 0.5f},           {"Exhaust volume %.1f", 22, 0.5f, 6},
    {"Cockpit muffling %.2f", 23, 0.8f, 0.95f},   {"Turbo recorded @ %.0f rpm", 8, 50000, 150000},
    {"Turbo muffler %.2f", 10, 0.5f, 0.9f},       {"Turbo volume %.1f", 9, 0.1f, 2},
    {"Dump valve muffler %.2f", 12, 0.5f, 0.9f},  {"Dump valve volume %.1f", 11, 0.1f, 2},
    {"Gear whine recorded @ %.0f rpm", 13, 500, 10000}, {"Gear whine muffler %.2f", 15, 0.5f, 0.9f},
    {"Gear whine volume %.1f", 14, 0.1f, 2},      {"Air intake muffler %.2f", 17, 0.5f, 0.9f},
    {"Air intake volume %.1f", 16, 0.1f, 2},      {"Gear shift muffler %.2f", 19, 0.5f, 0.9f},
    {"Gear shift volume %.1f", 18, 0.1f, 2},      {"Starter muffler %.2f", 21, 0.5f, 0.9f},
    {"Starter volume %.1f", 20, 0.1f, 2},         {"Wind volume %.1f", 24, 0.5f, 1},
    {"Skid volume %.1f", 25, 0.5f, 1},
};

// The slider was given the address of its value in the copy, so the callback has no value to pass
// on and just applies the copy.
void OnSlider(Screen*, intptr_t, intptr_t) { OnEngineSoundEdited(); }
void OnButton(Screen* owner, intptr_t, intptr_t kind) { OnEngineButton(owner, (int)kind); }
void OnSaveName(Screen*, const char* text, intptr_t) {
  if (text) SaveEngineFile(text);
}
void OnLoadName(Screen*, const char* text, intptr_t) {
  if (text) LoadEngineFile(text);
}
void OnPackName(Screen*, const char* text, intptr_t) {
  if (text) LoadEnginePack(text);
}
void OnWaveLoadName(Screen*, const char* text, intptr_t group) {
  if (text) LoadEngineWave((int)group, text);
}
void OnWaveSaveName(Screen*, const char* text, intptr_t group) {
  if (text) SaveEngineWave((int)group, text);
}
void OnToggle(Screen*, intptr_t, intptr_t group) { ToggleWaveGroup((int)group); }
void OnSolo(Screen*, intptr_t, intptr_t group) { SoloWaveGroup((int)group); }
void OnWave(Screen* owner, intptr_t, intptr_t group) { OnWaveButton(owner, (int)group); }

// Looked up afresh on each call, so a change of viewed car cannot leave an old state in use.
// Callers test for null.
CarSoundState* EditedState() { return EngineEditorCar ? CarSound::StateOf(EngineEditorCar) : nullptr; }

}  // namespace

void DrawEngineSoundEditor(Screen* owner) {
  if (!EngineEditorCar) return;
  const int count = (int)(sizeof kRows / sizeof kRows[0]);
  for (int i = 0; i < count; ++i) {
    // Rows step down by 0.055 and are 0.05 high, so row 28 starts at 0.64 and ends above the
    // buttons at 0.72.
    const float y = -0.9f + 0.055f * (float)i;
    AddSliderElement(owner, -0.95f, y, -0.2f, y + 0.05f, PtrWord(&EngineSoundCopy.Values[kRows[i].Index]),
                     kRows[i].Min, kRows[i].Max, kRows[i].Label, 0, &White, OnSlider);
  }
  static const char* kButtons[4] = {"load", "save", "undo", "PACK"};
  // Paired with the labels by position; the number reaches OnEngineButton as its kind, so "undo"
  // arrives as 3.
  static const int kKinds[4] = {5, 2, 3, 6};
  for (int b = 0; b < 4; ++b)
    AddElement(owner, -0.15f + 0.15f * (float)b, 0.72f, -0.02f + 0.15f * (float)b, 0.78f, kKinds[b],
               PtrWord(kButtons[b]), 0, 0, EK_BUTTON, &Grey, OnButton);
  if (SoundScene.Clipped)
    AddElement(nullptr, 0.5f, 0.62f, 0.9f, 0.68f, 0, PtrWord("CLIPPING"), 0, 0, EK_LABEL, &Red, nullptr);
}

void RunEngineSoundEditor(GameSession* session, int drawing) {
  // No session, or another overlay mode, gives null and so takes the car away from the editor.
  // GameFrame relies on this before it ends a session, as the pointer must not outlive the cars.
  Car* viewed = session && OverlayMode == 2 ? session->ViewedCar : nullptr;
  if (viewed != EngineEditorCar) {
    EngineEditorCar = viewed;
    // Taken when the car changes and not on each frame, which would overwrite values being edited.
    if (viewed) EngineSoundCopy = viewed->CarEngine.Sound;
  }
  if (!viewed) return;
  CloseEngineSoundEditor = [] { OverlayMode = 0; };
  Screen* owner = session->Parent;
  // The car stays set when just the drawing is skipped, so a name entered in a dialog still has a
  // car to act on.
  if (!drawing || (owner && owner->Child)) return;
  DrawEngineSoundEditor(owner);
  for (int group = 0; group < 10; ++group) DrawWaveRows(owner, -0.9f + 0.06f * (float)group, group);
}

void ToggleWaveGroup(int group) {
  // Each group owns one bit: group 2 flips the bit of value 4 and leaves the others.
  if (CarSoundState* s = EditedState()) s->Enabled ^= 1u << group;
}

void SoloWaveGroup(int group) {
  CarSoundState* s = EditedState();
  if (!s) return;
  // Solo on group 3 makes the mask 8. Pressed again, the mask is already 8 and all bits are set;
  // pressed on another group, it moves straight to that one.
  s->Enabled = s->Enabled == (1u << group) ? 0xFFFFFFFFu : 1u << group;
}

void DrawWaveRows(Screen* owner, float y, int group) {
  CarSoundState* s = EditedState();
  if (!s || group < 0 || group > 9) return;
  const int on = (s->Enabled >> group) & 1;
  AddElement(owner, 0.3f, y, 0.42f, y + 0.05f, group, PtrWord(on ? "on" : "off"), 0, 0, EK_BUTTON,
             on ? &White : &Grey, OnToggle);
  AddElement(owner, 0.44f, y, 0.56f, y + 0.05f, group, PtrWord("solo"), 0, 0, EK_BUTTON, &Grey, OnSolo);
  // Groups 8 and 9 have switches but no sample slot to load or save.
  if (group > 7) return;
  AddElement(owner, 0.58f, y, 0.7f, y + 0.05f, group, PtrWord("load"), 0, 0, EK_BUTTON, &Grey, OnWave);
  // The added 10 marks a save: group 3 sends 13, and OnWaveButton takes the 10 off again.
  AddElement(owner, 0.72f, y, 0.84f, y + 0.05f, group + 10, PtrWord("save"), 0, 0, EK_BUTTON, &Grey, OnWave);
}

void OnWaveButton(Screen* owner, int group) {
  if (!EngineEditorCar) return;
  if (group >= 10) {
    AskText(owner, OnWaveSaveName, "Enter name of wave to save", 32, group - 10, nullptr, 0, TEXT_PLAIN, nullptr);
    return;
  }
  // The sizes must agree with EngineWaveLimit, which counts two-byte values: 8 * 1024 of them are
  // the 16 KB for group 6. Changing one side alone would misinform the player.
  const char* prompt = group == 0   ? "Exhaust pulse (max 8 KB)"
                       : group == 6 ? "Gear shift (max 16 kb)"
                       : group == 7 ? "Starter motor (max 64 KB)"
                                    : "Looping wave (max 64 KB)";
  AskText(owner, OnWaveLoadName, prompt, 32, group, nullptr, 0, TEXT_PLAIN, nullptr);
}

// Handles the file buttons for the current car. Kinds 2, 5 and 6 merely open a name prompt, and
// the work happens in the callback once a name comes back; 3 and 4 act at once.
void OnEngineButton(Screen* owner, int kind) {
  Car* car = EngineEditorCar;
  if (!car) return;
  char name[48];
  switch (kind) {
    case 2:
      // Offers the engine's present name, at most 31 characters of it, or the car's default name
      // when it has none.
      if (car->CarEngine.Sound.Name[0])
        snprintf(name, sizeof name, "%.31s", car->CarEngine.Sound.Name);
      else
        snprintf(name, sizeof name, "%s_DEFAULT", car->CarCode);
      AskText(owner, OnSaveName, "Enter name of engine to SAVE", 32, 0, name, 0, TEXT_PLAIN, nullptr);
      break;
    case 3:
      // Undo loads the car's default file, so it drops all slider changes and not just the last,
      // and TakeName empties the name in the player's record.
      snprintf(name, sizeof name, "%s_DEFAULT", car->CarCode);
      LoadEngineFile(name);
      break;
    case 4:
      if (CloseEngineSoundEditor) CloseEngineSoundEditor();
      break;
    case 5: AskText(owner, OnLoadName, "Enter name of engine to LOAD", 32, 0, nullptr, 0, TEXT_PLAIN, nullptr); break;
    case 6: AskText(owner, OnPackName, "Enter name of PACK to LOAD", 28, 0, nullptr, 0, TEXT_PLAIN, nullptr); break;
    default: break;
  }
}
