/*
 * Turns an embedded text into a table of headings and names, and draws that table under the intro
 * logo each frame until a key or mouse press closes the screen. Lines parses the text on its first
 * call and hands out the same static table afterwards. Create sets the two shared colours before
 * the screen becomes current, because Update passes their addresses to the elements it adds.
 * Closing is done in two steps: HandleEvent asks for it, and Update frees the screen and returns
 * null once it is no longer alive.
 */
#include "screens/credits_screen.h"

#include <cstdlib>
#include <cstring>

#include "screens/intro_screen.h"
#include "sound/music_player.h"
#include "ui/colours.h"
#include "ui/ui_elements.h"

namespace {

const char CreditsText[] =
#include "credits_text.inc"
    ;

CreditsScreen::CreditLine Parsed[CreditsScreen::LineLimit];
// -1 means not parsed yet; 0 is a valid result, so a text without entries is not parsed again.
int ParsedCount = -1;

// One "|"-separated field of a line, blanks around it dropped.
const char* Field(const char* from, const char* end, char* out) {
  // The search is bounded by end because the line has no terminator of its own; without a bar the
  // field runs to the end of the line.
  const char* bar = (const char*)memchr(from, '|', (size_t)(end - from));
  const char* stop = bar ? bar : end;
  while (from < stop && *from == ' ') ++from;
  const char* last = stop;
  while (last > from && (last[-1] == ' ' || last[-1] == '\r')) --last;
  int n = (int)(last - from);
  // Longer fields are cut to 47 characters, which leaves room for the terminator.
  if (n >= CreditsScreen::TextSize) n = CreditsScreen::TextSize - 1;
  memcpy(out, from, (size_t)n);
  out[n] = 0;
  // After the last field this returns end, so reading further fields gives empty strings. For
  // "name A | B" the name is "A", the role "B" and the address empty.
  return bar ? bar + 1 : end;
}

void Parse() {
  ParsedCount = 0;
  for (const char* line = CreditsText; *line && ParsedCount < CreditsScreen::LineLimit;) {
    const char* end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    // The blank after the keyword is part of the match. Lines that start with neither keyword are
    // skipped and use no table entry.
    const int heading = strncmp(line, "heading ", 8) == 0, name = strncmp(line, "name ", 5) == 0;
    if (heading || name) {
      CreditsScreen::CreditLine& l = Parsed[ParsedCount++];
      memset(&l, 0, sizeof l);
      l.Heading = heading;
      const char* at = Field(line + (heading ? 8 : 5), end, l.Name);
      if (name) at = Field(at, end, l.Role), Field(at, end, l.Address);
    }
    // Without a newline the position stays on the terminator, which ends the loop.
    line = *end ? end + 1 : end;
  }
}

}  // namespace

Colour4 CreditsScreen::HeadingColour, CreditsScreen::RoleColour;

const CreditsScreen::CreditLine* CreditsScreen::Lines(int* count) {
  if (ParsedCount < 0) Parse();
  *count = ParsedCount;
  return Parsed;
}

Screen* CreditsScreen::Create(Screen* parent) {
  Screen* s = (Screen*)calloc(1, sizeof(Screen));
  if (!s) return nullptr;
  Screen::Init(s, parent, Update, HandleEvent, "credits", 0);
  SetColour4(&HeadingColour, 150, 180, 250);
  SetColour4(&RoleColour, 250, 200, 80);
  SetCurrentScreen(s);
  return s;
}

Screen* CreditsScreen::Update(Screen* screen) {
  if (!screen->Alive) {
    free(screen);
    return nullptr;
  }
  if (Screen::CheckBlocked(screen)) return screen;
  DrawIntroLogo(0xFFFFFFFFu, 3);
  int count = 0;
  const CreditLine* lines = Lines(&count);
  // Names carry their own code-page marks: every line in the default page.
  float y = -0.2f;
  for (int i = 0; i < count; ++i) {
    const CreditLine& l = lines[i];
    // The extra gap sets a section apart from the one above; the first heading has nothing above
    // it and starts at -0.2.
    if (l.Heading && i > 0) y += 0.016f;
    if (l.Heading) {
      AddElementLatin(nullptr, -0.9f, y, 0.9f, y + 0.05f, 0, PtrWord(l.Name), 0, 0, EK_LABEL, &HeadingColour, nullptr);
    } else {
      AddElementLatin(nullptr, -0.65f, y, 0, y + 0.05f, 0, PtrWord(l.Name), 0, 0, EK_LABEL, &White, nullptr);
      if (l.Role[0])
        AddElementLatin(nullptr, 0, y, 0.3f, y + 0.05f, 0, PtrWord(l.Role), 0, 0, EK_LABEL, &RoleColour, nullptr);
      if (l.Address[0])
        AddElementLatin(nullptr, 0.3f, y, 0.95f, y + 0.05f, 0, PtrWord(l.Address), 0, 0, EK_LABEL, &White, nullptr);
    }
    y += 0.048f;
  }
  Radio::Poll(0);
  return screen;
}

void CreditsScreen::HandleEvent(Screen* screen, int kind, void* event) {
  if (kind == INPUT_KEY) {
    Screen::Close(screen);
  } else if (kind == INPUT_MOUSE && event && ((MouseEvent*)event)->Press) {
    Screen::Close(screen);
  }
}
