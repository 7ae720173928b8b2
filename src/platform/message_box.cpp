/*
 * Shows a box through SDL, or writes it to standard error and takes the default answer when the
 * program runs non-interactively. Text passes through two steps on its way out: markup is removed,
 * then CP1252 becomes UTF-8, which SDL expects. The mode is worked out on first use and cached in
 * a static; two more statics keep the last text and caption. None of them is locked.
 */
#include "platform/message_box.h"

#include <SDL.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// -1 until decided, then 0 or 1; an explicit setting made first means the environment is never
// looked at.
static int NonInteractive = -1;
static std::string LastText, LastCaption;

void SetMessageBoxNonInteractive(int on) { NonInteractive = on ? 1 : 0; }

int MessageBoxIsNonInteractive() {
  if (NonInteractive < 0) {
    const char* env = getenv("KIVORA_NONINTERACTIVE");
    bool display = getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    bool dummy = driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0);
    // A value starting with 0 counts as not set, so "0" still allows boxes when there is a display
    // and a real video driver.
    NonInteractive = (env && *env && *env != '0') || !display || dummy ? 1 : 0;
  }
  return NonInteractive;
}

// Drops the text markup: a caret and the character after it; two carets give one.
static std::string StripMarkup(const char* text) {
  std::string out;
  for (const char* c = text; c && *c; ++c) {
    if (*c == '^') {
      // "^1Hi^^" gives "Hi^"; a single caret at the very end is dropped without stepping past the
      // terminator.
      if (c[1] == '^') {
        out += '^';
        ++c;
      } else if (c[1]) {
        ++c;
      }
      continue;
    }
    out += *c;
  }
  return out;
}

static std::string ToUtf8(const std::string& text) {
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  if (cd == (iconv_t)-1) return text;
  std::string out;
  // A CP1252 character needs at most three bytes in UTF-8, so four per input byte cannot run out.
  out.resize(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == (size_t)-1) {
      // An unmapped byte: show it as a question mark and go on.
      ++in;
      --inLeft;
      if (outLeft > 0) {
        *o++ = '?';
        --outLeft;
      }
    }
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

int MessageBoxA(void* owner, const char* text, const char* caption, unsigned flags) {
  // Stored before stripping, so the carets are still in what LastMessageBoxText returns.
  LastText = text ? text : "";
  LastCaption = caption ? caption : "";
  std::string body = ToUtf8(StripMarkup(text));
  std::string title = ToUtf8(StripMarkup(caption ? caption : ""));
  unsigned kind = flags & 0xF;
  // An OK/Cancel box defaults to IDOK, not IDCANCEL.
  int defaultAnswer = kind == MB_YESNO ? IDYES : IDOK;
  if (MessageBoxIsNonInteractive()) {
    fprintf(stderr, "[box] %s%s%s\n", title.c_str(), title.empty() ? "" : ": ", body.c_str());
    return defaultAnswer;
  }
  Uint32 sdlFlags = SDL_MESSAGEBOX_INFORMATION;
  unsigned icon = flags & 0xF0;
  if (icon == MB_ICONERROR) sdlFlags = SDL_MESSAGEBOX_ERROR;
  else if (icon == MB_ICONWARNING) sdlFlags = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxButtonData buttons[2];
  int count = 1;
  if (kind == MB_YESNO) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
    count = 2;
  } else if (kind == MB_OKCANCEL) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    count = 2;
  } else {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                  IDOK, "OK"};
  }
  SDL_MessageBoxData data{};
  data.flags = sdlFlags;
  data.window = (SDL_Window*)owner;
  data.title = title.c_str();
  data.message = body.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int answer = defaultAnswer;
  // When SDL cannot show the box, the message still reaches standard error and the caller gets the
  // default answer.
  if (SDL_ShowMessageBox(&data, &answer) != 0) {
    fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", body.c_str());
    return defaultAnswer;
  }
  return answer;
}

const char* LastMessageBoxText() { return LastText.c_str(); }
const char* LastMessageBoxCaption() { return LastCaption.c_str(); }
