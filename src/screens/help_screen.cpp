/*
 * Finds a section in a help file whose sections start with a backslash and a name, and shows it in
 * a panel under a title. Create loads the text once: LoadHelpSection tries the languages in turn,
 * and FindHelpSection leaves the file just behind the matched key, where the text block reads on.
 * Update then only draws the loaded text, and frees the record once the screen is no longer alive.
 */
#include "screens/help_screen.h"

#include <cstdio>
#include <cstdlib>

#include "frame/config_keys.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/panels.h"
#include "ui/ui_elements.h"

int FindHelpSection(FILE* file, const char* key) {
  if (!file || !key) return 0;
  int c = getc(file);
  while (c != EOF) {
    if (c != '\\') {
      c = getc(file);
      continue;
    }
    int i = 0;
    // With the key "tips", the text "\ti\tips" fails at the second backslash, which stays in c and
    // starts the next attempt.
    for (; key[i]; ++i) {
      c = getc(file);
      if (c != (unsigned char)key[i]) break;
    }
    if (!key[i]) return 1;
    // A mismatch: a backslash there starts the next section name.
    if (c != '\\' && c != EOF) c = getc(file);
  }
  return 0;
}

// The file of a language, null when the name cannot be a file name or the
// file is missing.
static FILE* OpenHelpFile(const char* language) {
  char path[64];
  if (!language) return OpenFile("data\\language\\help.txt", "rb");
  if (!language[0] || !IsPlainFileName(language)) return nullptr;
  // The name is cut to 31 characters, so the longest path has 54 and fits the buffer.
  const int n = snprintf(path, sizeof path, "data\\language\\help_%.31s.txt", language);
  if (n <= 0 || n >= (int)sizeof path) return nullptr;
  return OpenFile(path, "rb");
}

int LoadHelpSection(TextBlock* text, const char* key) {
  text->Clear();
  // The chosen language, its related language, then the last resort.
  const char* const languages[3] = {LanguageName, FallbackLanguage, nullptr};
  for (const char* language : languages) {
    FILE* f = OpenHelpFile(language);
    if (!f) continue;
    // A file that lacks the section does not end the search; the next language is tried.
    const int found = FindHelpSection(f, key);
    if (found) text->Read(f, nullptr, TextBlock::LineSize);
    fclose(f);
    if (found) return 1;
  }
  return 0;
}

static void CloseHelp(Screen* owner, intptr_t, intptr_t) { Screen::Close(owner); }

Screen* HelpScreen::Create(Screen* owner, const char* title, const char* section, int sequence) {
  HelpScreenRecord* h = (HelpScreenRecord*)calloc(1, sizeof(HelpScreenRecord));
  if (!h) return nullptr;
  Screen::Init(&h->Head, owner, Update, HandleEvent, nullptr, 0);
  h->Title = title;
  h->Sequence = sequence;
  // A null section becomes the empty key, which selects the file's first section.
  LoadHelpSection(&h->Text, section ? section : "");
  SetCurrentScreen(&h->Head);
  return &h->Head;
}

Screen* HelpScreen::Update(Screen* screen) {
  HelpScreenRecord* h = (HelpScreenRecord*)screen;
  if (!screen->Alive) {
    free(h);
    return nullptr;
  }
  if (Screen::CheckBlocked(screen)) return screen;
  AddTitleBar(h->Title ? h->Title : "", 0, 0, 0);
  const int lines = h->Text.LineCount();
  // The panel grows with the text: ten lines reach from -0.75 down to -0.11.
  DrawPanel(&BigCol, 0, -0.87f, -0.75f, 0.87f, -0.75f + 0.06f * (float)lines + 0.04f, 0, 1);
  h->Text.Draw(-0.85f, 0.85f, -0.73f, 0.06f, &LightGrey);
  if (!h->Sequence) AddOkButton(screen, 0, CloseHelp);
  return screen;
}

void HelpScreen::HandleEvent(Screen* screen, int kind, void* event) {
  HelpScreenRecord* h = (HelpScreenRecord*)screen;
  if (kind == INPUT_KEY) {
    if (!h->Sequence) DefaultScreenInput(screen, kind, event);
    return;
  }
  if (kind != INPUT_MOUSE || !event) return;
  MouseEvent* m = (MouseEvent*)event;
  if (m->Press || m->Release) HandleElementMouse(screen, m);
}
