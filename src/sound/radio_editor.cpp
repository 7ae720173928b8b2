/*
 * Edits the player's channel and track tables directly, so a change affects the next choice of
 * track even before it is saved. RadioEditorFrame adds the buttons again on each unblocked frame,
 * packing a row or column and an action into one value; the handlers unpack it and call the edit
 * functions. Successful edits set Changed, which Save and Undo clear and AskToLeave checks before
 * closing. Rows and columns are plain table indices, so a deletion gives the last entry a new
 * number.
 */
#include "sound/radio_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/screen.h"
#include "platform/paths.h"
#include "sound/music_player.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

using namespace Radio;

namespace RadioEditor {
int Changed;
}

static const char* kRadioFile = "data\\ogg\\radio.rad";

int RadioEditor::NewChannel() {
  if (ChannelCount >= MaxChannels) return 0;
  const int c = ChannelCount++;
  snprintf(ChannelNames[c], ChannelNameSize, "Channel %d", c);
  // The column may hold weights from the loaded file, which stores all eight for each track;
  // clearing them starts the channel with no tracks.
  for (int t = 0; t < TrackCount; ++t) Tracks[t].Weights[c] = 0;
  Changed = 1;
  return 1;
}

int RadioEditor::RenameChannel(int channel, const char* name) {
  // Tested before the name, so that the screen can pass a null name for channel 0 just to show
  // this message.
  if (channel == 0) {
    AddMessage("Can't rename the setup channel", &TextPalette.LightRed, -1);
    return 0;
  }
  if (channel < 0 || channel >= ChannelCount || !name) return 0;
  snprintf(ChannelNames[channel], ChannelNameSize, "%s", name);
  Changed = 1;
  return 1;
}

int RadioEditor::DeleteChannel(int channel) {
  if (channel == 0) {
    AddMessage("Can't delete the setup channel", &TextPalette.LightRed, -1);
    return 0;
  }
  if (channel < 0 || channel >= ChannelCount) return 0;
  // The last channel moves into the gap, with its name and its column of weights. Deleting 1 of
  // channels 0 to 4 turns 4 into 1 and leaves 0 to 3. When the last one itself is deleted, it is
  // only cleared. Config::MusicChannel is not changed here; in a game Radio::Update lowers it if
  // it lies past the new count.
  const int last = --ChannelCount;
  memcpy(ChannelNames[channel], ChannelNames[last], ChannelNameSize);
  memset(ChannelNames[last], 0, ChannelNameSize);
  for (int t = 0; t < TrackCount; ++t) {
    Tracks[t].Weights[channel] = Tracks[t].Weights[last];
    Tracks[t].Weights[last] = 0;
  }
  Changed = 1;
  return 1;
}

int RadioEditor::NewTrack() {
  if (TrackCount >= MaxTracks) return 0;
  Track& t = Tracks[TrackCount];
  // All weights start at 0, so the player does not pick the track until one is raised.
  memset(&t, 0, sizeof t);
  snprintf(t.Name, sizeof t.Name, "Track %d", TrackCount);
  ++TrackCount;
  Changed = 1;
  return 1;
}

int RadioEditor::SelectTrackFile(int track, const char* fileName) {
  if (track < 0 || track >= TrackCount || !fileName || !IsPlainFileName(fileName)) return 0;
  char name[64];
  snprintf(name, sizeof name, "%s", fileName);
  const size_t n = strlen(name);
  // The ending is removed before the cut to 39 characters, so a name of 39 characters plus ".ogg"
  // survives whole. "intro.ogg" has 9 characters, and the terminator at index 5 leaves "intro".
  if (n > 4 && strcasecmp(name + n - 4, ".ogg") == 0) name[n - 4] = 0;
  name[TrackNameSize - 1] = 0;  // at most 39 characters
  memcpy(Tracks[track].Name, name, TrackNameSize);
  Changed = 1;
  return 1;
}

int RadioEditor::DeleteTrack(int track) {
  if (track < 0 || track >= TrackCount) return 0;
  const int last = --TrackCount;
  Tracks[track] = Tracks[last];
  memset(&Tracks[last], 0, sizeof Tracks[last]);
  if (CurrentTrack == last) CurrentTrack = -1;
  // Both indices have changed their meaning, so both leave the recent list. With tracks 0 to 5 and
  // Recent 2, 5, 1, deleting 2 leaves only 1. After a removal i stays put, because the next entry
  // has moved into its place.
  for (int i = 0; i < RecentCount;) {
    if (Recent[i] == track || Recent[i] == last) {
      memmove(Recent + i, Recent + i + 1, sizeof(int) * (size_t)(RecentCount - i - 1));
      --RecentCount;
    } else {
      ++i;
    }
  }
  Changed = 1;
  return 1;
}

void RadioEditor::ClickWeight(int track, int channel, int right) {
  if (track < 0 || track >= TrackCount || channel < 0 || channel >= ChannelCount) return;
  uint8_t& w = Tracks[track].Weights[channel];
  if (right && w > 0) --w;
  if (!right && w < 3) ++w;
  Changed = 1;
}

int RadioEditor::Save() {
  // A failed write keeps Changed set, so leaving still asks first.
  if (!Radio::SaveFile(kRadioFile)) return 0;
  AddMessage("Saved radio.rad", &TextPalette.LightGrey, -1);
  Changed = 0;
  return 1;
}

int RadioEditor::Undo() {
  // LoadFile leaves the tables alone when it fails, so the edits are cleared first. If the file
  // can't be read, the result is one setup channel and no tracks.
  Radio::Clear();
  const int ok = Radio::LoadFile(kRadioFile);
  Changed = 0;
  return ok;
}

// The screen.
struct RadioEditorScreen {
  // Must stay the first member: Of casts a Screen pointer to this structure, and the frame
  // function frees the whole block through it.
  Screen Head;
  int Page;  // first track shown
  int PendingTrack, PendingChannel;
};

enum { RowsPerPage = 24 };
// A digit and its terminator for each visible cell, rewritten whenever the rows are drawn.
static char CellTexts[RowsPerPage][MaxChannels][2];
static char FileFormat[96];

static RadioEditorScreen* Of(Screen* s) { return (RadioEditorScreen*)s; }

static void OnCell(Screen*, intptr_t press, intptr_t value) {
  // The track is above the low 8 bits and the channel within them: track 5 on channel 3 is 1,283,
  // which splits back into 5 and 3.
  RadioEditor::ClickWeight((int)(value >> 8), (int)(value & 255), (press & 3) == 2);
}

static void OnRenamed(Screen* s, const char* text, intptr_t channel) {
  if (text) RadioEditor::RenameChannel((int)channel, text);
}
static void OnDeleteChannel(Screen*, intptr_t channel, intptr_t) { RadioEditor::DeleteChannel((int)channel); }
static void OnChosen(Screen*, const char* text, intptr_t track) {
  if (text) RadioEditor::SelectTrackFile((int)track, text);
}
static void OnLeave(Screen* s, intptr_t, intptr_t) { Screen::Close(s); }

static void OnChannelButton(Screen* s, intptr_t, intptr_t value) {
  const int channel = (int)(value >> 8), action = (int)(value & 255);
  if (action == 0) {
    RadioEditor::NewChannel();
  } else if (action == 1) {
    // For the setup channel the edit function is called at once, to show its refusal without
    // opening a dialog.
    if (channel == 0)
      RadioEditor::RenameChannel(0, nullptr);
    else
      AskText(s, OnRenamed, "New name of channel", ChannelNameSize - 1, channel, ChannelNames[channel], 0,
              TEXT_PLAIN, nullptr);
  } else if (channel == 0) {
    RadioEditor::DeleteChannel(0);
  } else {
    AskQuestion(s, OnDeleteChannel, "Delete channel?", ChannelNames[channel], channel, 0, 0);
  }
}

static void OnTrackButton(Screen* s, intptr_t, intptr_t value) {
  const int track = (int)(value >> 8), action = (int)(value & 255);
  if (action == 0) {
    RadioEditor::NewTrack();
  } else if (action == 1) {
    // The doubled percent sign leaves a "%s" in the result, for the file dialog's format; only the
    // music path is filled in here.
    snprintf(FileFormat, sizeof FileFormat, "%sdata\\ogg\\%%s", Config::MusicPath);
    AskText(s, OnChosen, "Select", TrackNameSize - 1, track, nullptr, 0, TEXT_CHOOSE_FILE, FileFormat);
  } else {
    RadioEditor::DeleteTrack(track);
  }
}

static void OnFileButton(Screen*, intptr_t, intptr_t value) {
  if (value == 0)
    RadioEditor::Save();
  else
    RadioEditor::Undo();
}

static void AskToLeave(Screen* s) {
  if (RadioEditor::Changed)
    AskQuestion(s, OnLeave, "Exit without saving?", "Changes may be lost", 0, 0, 0);
  else
    Screen::Close(s);
}

static void RadioEditorInput(Screen* s, int kind, void* event) {
  if (kind == INPUT_KEY) {
    const int key = *(int*)event;
    RadioEditorScreen* e = Of(s);
    if (key == KEY_NAV_PAGE_DOWN) {
      // Moves on only if the next page has a row: with 30 tracks it goes from 0 to 24 and stays
      // there.
      if (e->Page + RowsPerPage < TrackCount) e->Page += RowsPerPage;
      return;
    }
    if (key == KEY_NAV_PAGE_UP) {
      e->Page = e->Page >= RowsPerPage ? e->Page - RowsPerPage : 0;
      return;
    }
    if (key == 13 || key == 27 || key == 'Q' || key == 'X' || key == 'q' || key == 'x') {
      AskToLeave(s);
      return;
    }
  }
  DefaultScreenInput(s, kind, event);
}

static Screen* RadioEditorFrame(Screen* s) {
  // A closed screen is released here, on its next frame. The null result replaces a pointer that
  // must no longer be used.
  if (!s->Alive) {
    free(s);
    return nullptr;
  }
  Screen::RunChild(s);
  if (Screen::CheckBlocked(s)) return s;
  RadioEditorScreen* e = Of(s);
  static const char* kButtons[3] = {"new", "name", "del"};
  static const char* kTrackButtons[3] = {"new", "Select", "del"};
  AddElement(nullptr, -0.95f, -0.95f, -0.5f, -0.88f, 0, PtrWord("Channels"), 0, 0, EK_LABEL, &White, nullptr);
  AddElement(nullptr, -0.95f, -0.85f, -0.5f, -0.78f, 0, PtrWord("Tracks"), 0, 0, EK_LABEL, &White, nullptr);
  // Eight columns of 0.16 end at 0.93, and 24 rows of 0.062 end at 0.788, just before the "new"
  // button at 0.8. A larger RowsPerPage or MaxChannels needs smaller steps here.
  const float x0 = -0.35f, w = 0.16f, y0 = -0.7f, h = 0.062f;
  for (int c = 0; c < ChannelCount; ++c) {
    const float x = x0 + w * (float)c;
    AddElementLatin(nullptr, x, -0.95f, x + w - 0.01f, -0.9f, 0, PtrWord(ChannelNames[c]), 0, 0, EK_LABEL,
                    &LightGrey, nullptr);
    // Starts at 1 because "new" belongs to no channel; it is added once, after the last column,
    // with value 0.
    for (int b = 1; b < 3; ++b)
      AddElement(s, x + (b - 1) * w * 0.5f, -0.88f, x + b * w * 0.5f - 0.01f, -0.82f, (c << 8) | b,
                 PtrWord(kButtons[b]), 0, 0, EK_BUTTON, &Grey, OnChannelButton);
  }
  if (ChannelCount < MaxChannels)
    AddElement(s, x0 + w * (float)ChannelCount, -0.88f, x0 + w * (float)ChannelCount + w * 0.5f, -0.82f, 0,
               PtrWord(kButtons[0]), 0, 0, EK_BUTTON, &Grey, OnChannelButton);
  for (int r = 0; r < RowsPerPage && e->Page + r < TrackCount; ++r) {
    const int t = e->Page + r;
    const float y = y0 + h * (float)r;
    AddElementLatin(nullptr, -0.95f, y, -0.6f, y + h - 0.01f, 0, PtrWord(Tracks[t].Name), 0, 0, EK_LABEL,
                    &LightGrey, nullptr);
    for (int b = 1; b < 3; ++b)
      AddElement(s, -0.6f + (b - 1) * 0.12f, y, -0.49f + (b - 1) * 0.12f, y + h - 0.01f, (t << 8) | b,
                 PtrWord(kTrackButtons[b]), 0, 0, EK_BUTTON, &Grey, OnTrackButton);
    for (int c = 0; c < ChannelCount; ++c) {
      // One character is enough for the weights 0 to 3 that ClickWeight sets.
      CellTexts[r][c][0] = (char)('0' + Tracks[t].Weights[c]);
      CellTexts[r][c][1] = 0;
      const float x = x0 + w * (float)c;
      AddElement(s, x, y, x + w - 0.01f, y + h - 0.01f, (t << 8) | c, PtrWord(CellTexts[r][c]), 0, 0, EK_BUTTON,
                 Tracks[t].Weights[c] ? &White : &Grey, OnCell);
    }
  }
  // The button disappears when the table is full, where NewTrack would refuse anyway.
  if (TrackCount < MaxTracks)
    AddElement(s, -0.6f, 0.8f, -0.45f, 0.86f, 0, PtrWord(kTrackButtons[0]), 0, 0, EK_BUTTON, &Grey, OnTrackButton);
  AddElement(s, 0.5f, 0.88f, 0.7f, 0.95f, 0, PtrWord("save"), 0, 0, EK_BUTTON, &White, OnFileButton);
  AddElement(s, 0.72f, 0.88f, 0.92f, 0.95f, 1, PtrWord("undo"), 0, 0, EK_BUTTON, &White, OnFileButton);
  return s;
}

Screen* RadioEditor::Create(Screen* parent) {
  // Zeroed memory starts the list at its first page. The block belongs to the screen and is freed
  // by RadioEditorFrame once Alive is 0; if the allocation fails, nothing has been changed yet.
  RadioEditorScreen* e = (RadioEditorScreen*)calloc(1, sizeof(RadioEditorScreen));
  if (!e) return nullptr;
  Screen::Init(&e->Head, parent, RadioEditorFrame, RadioEditorInput, nullptr, 0);
  Changed = 0;
  if (parent) Screen::SetChild(parent, &e->Head);
  SetCurrentScreen(&e->Head);
  return &e->Head;
}
