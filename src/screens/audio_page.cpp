/*
 * Builds the audio option page afresh on each update, with slider and cycle rows that point
 * straight at Config values. Sliders with a callback apply their volume through it, while the
 * interface volume is watched by Update, which compares it with LastBeeps and delays the
 * rebuilding of the voices. The music buttons share MusicChosenByHand with the label showing what
 * plays. Closing the page writes the config file and frees the page.
 */
#include "screens/audio_page.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "sound/interface_sound.h"
#include "sound/music_player.h"
#include "sound/music_stream.h"
#include "sound/radio_editor.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

// Set when a file picked by hand starts playing and cleared by Skip.
int MusicChosenByHand = 0;

namespace {

const RowLayout kAudioRows = {-0.62f, -0.12f, -0.1f, 0.4f, 0.42f, 0.48f, 0.05f};
// Holds the addresses of the text slots and not the strings, in the order of the stored values 0
// and 1.
const char** const kOffOn[] = {&TextSlots[T_3a_smlofbrk], &TextSlots[T_3a_smlonbrk]};

// The new volume is read from Config, which the slider row points at, and not from the arguments.
void CarVolume(Screen*, intptr_t, intptr_t) { SetCarSoundVolume(Config::CarV); }
void MusicVolumeChanged(Screen*, intptr_t, intptr_t) { SetMusicVolume(Config::Music); }

void Skip(Screen*, intptr_t, intptr_t) {
  MusicChosenByHand = 0;
  StopMusic(0);
}

void MusicChosen(Screen*, const char* name, intptr_t) {
  // The flag changes only if the file could be played, so a failed choice leaves the label as it
  // was.
  if (PlayMusicFile(name)) MusicChosenByHand = 1;
}

void Select(Screen* owner, intptr_t, intptr_t) {
  AskText(owner, MusicChosen, Text(T_3a_msc_sele), 32, 0, nullptr, 0, TEXT_LOAD_FILE, "data\\ogg\\%s.ogg");
}

void PickChannel(Screen*, intptr_t, intptr_t channel) {
  if (channel != Config::MusicChannel) Config::MusicChannel = (int)channel;
}

void OpenChannels(Screen* owner, intptr_t, intptr_t) { Screen::SetChild(owner, RadioEditor::Create(owner)); }

void StatusLine(TextId format, int on, float y) {
  // The element is given a pointer to the line, so the text must outlive this call. Three buffers
  // used in turn serve the three status lines of one update; a fourth line would overwrite the
  // first.
  static char lines[3][48];
  static int next = 0;
  char* line = lines[next++ % 3];
  snprintf(line, sizeof lines[0], Text(format), Text(on ? T_3a_on_buttn : T_3a_off_butt));
  AddElement(nullptr, 0.55f, y, 1.0f, y + 0.05f, 0, PtrWord(line), 0, 0, EK_LABEL, &TextUnselected, nullptr);
}

}  // namespace

Screen* AudioPage::Create(Screen* parent) {
  AudioPage* p = new (std::nothrow) AudioPage();
  if (!p) return nullptr;
  // Starting from the current volume keeps the first update from taking it for a change and
  // rebuilding the voices.
  p->LastBeeps = Config::Beeps;
  return OpenOptionsPage(&p->Head, parent, Update, HandleEvent);
}

Screen* AudioPage::Update(Screen* screen) {
  AudioPage* p = (AudioPage*)screen;
  if (!screen->Alive) {
    WriteConfigFile();
    delete p;
    return nullptr;
  }
  // A new interface volume is heard once the voices are made again, 8
  // frames after the last change.
  if (Config::Beeps != p->LastBeeps) {
    p->LastBeeps = Config::Beeps;
    SetInterfaceVolume(Config::Beeps);
    // Each further change sets the count back to 8, so dragging the slider causes one rebuild at
    // the end and not one per step. With the sound off, the count runs out without a rebuild.
    p->RebuildIn = 8;
  } else if (p->RebuildIn > 0 && --p->RebuildIn == 0 && SoundIsOn()) {
    ReleaseInterfaceBuffers();
    CreateInterfaceBuffers();
  }
  // The volume handling above comes first, so its countdown goes on even when the page isn't
  // drawn.
  if (!BeginOptionsPage(screen, Text(T_3a_tit_audi), &kAudioRows)) return screen;
  const float h = kAudioRows.RowHeight;
  StatusLine(T_3g_status_a, SoundIsOn(), -0.72f);
  StatusLine(T_3g_status_m, MusicOn, -0.67f);
  StatusLine(T_3g_status_c, SoundMode != 0, -0.62f);
  float y = -0.72f;
  AddFloatSliderRow(screen, Text(T_3a_carsndvl), y, &Config::CarV, 0, 20, nullptr, CarVolume);
  AddFloatSliderRow(screen, Text(T_3a_skidvboo), y += h, &Config::SkidB, 0, 1, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3g_windvboo), y += h, &Config::WindB, 0, 1, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3g_echovboo), y += h, &Config::EchoB, 0, 1, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_mscvolum), y += h, &Config::Music, 0, 20, nullptr, MusicVolumeChanged);
  AddFloatSliderRow(screen, Text(T_3g_msgvolum), y += h, &Config::Beeps, 0, 20, nullptr, nullptr);
  y += h / 2;
  AddCycleRow(screen, Text(T_3a_mscsetup), y += h, &Config::MusicSetup, 2, kOffOn, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_mscracin), y += h, &Config::MusicGame, 2, kOffOn, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_mscrplay), y += h, &Config::MusicReplay, 2, kOffOn, nullptr, nullptr);
  // What plays now, with the buttons that change it.
  y += h * 1.5f;
  // A file chosen by hand takes precedence over the radio track, and a track index outside the
  // list leaves the "nothing playing" text.
  const char* playing = Text(T_3a_noplybrk);
  if (MusicChosenByHand) playing = Text(T_3a_selecbrk);
  else if (Radio::CurrentTrack >= 0 && Radio::CurrentTrack < Radio::TrackCount)
    playing = Radio::Tracks[Radio::CurrentTrack].Name;
  AddElementLatin(nullptr, kAudioRows.LabelX0, y, kAudioRows.LabelX1, y + h, 0, PtrWord(playing), 0, 0, EK_LABEL,
                  &TextUnselected, nullptr);
  AddElement(screen, kAudioRows.ValueX0, y, kAudioRows.ValueX0 + 0.24f, y + h, 0, PtrWord(Text(T_3a_msc_skip)), 0, 0,
             EK_BUTTON_PARAM, &TextUnselected, Skip);
  AddElement(screen, kAudioRows.ValueX1 - 0.24f, y, kAudioRows.ValueX1, y + h, 0, PtrWord(Text(T_3a_msc_sele)), 0, 0,
             EK_BUTTON_PARAM, &TextUnselected, Select);
  // The in-game channels (the first channel is the menus' own).
  if (Radio::ChannelCount > 1) {
    y += h * 1.5f;
    AddElement(nullptr, kAudioRows.LabelX0, y, kAudioRows.LabelX1, y + h, 0, PtrWord(Text(T_3a_ingmmusc)), 0, 0,
               EK_LABEL, &TextUnselected, nullptr);
    // The channel index c is handed over as the button's parameter, so PickChannel receives the
    // same number that Config::MusicChannel is compared with here.
    for (int c = 1; c < Radio::ChannelCount; ++c, y += h)
      AddElementLatin(screen, kAudioRows.ValueX0, y, kAudioRows.ValueX1, y + h, c, PtrWord(Radio::ChannelNames[c]), 0,
                      0, EK_BUTTON_PARAM, c == Config::MusicChannel ? &TextSelected : &TextUnselected, PickChannel);
  }
  AddGoButton(screen, 0, OpenChannels, Text(T_3a_channels), 0);
  EndOptionsPage();
  return screen;
}

void AudioPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
