// Message boxes through SDL2. Markup is stripped and the text converted from
// its code page to UTF-8. In non-interactive mode (KIVORA_NONINTERACTIVE set,
// or no display) the text is written to standard error and the default
// answer is taken.
#pragma once

enum {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

int MessageBoxA(void* owner, const char* text, const char* caption, unsigned flags);
void SetMessageBoxNonInteractive(int on);
int MessageBoxIsNonInteractive();
// The last box's text and caption (for tests).
const char* LastMessageBoxText();
const char* LastMessageBoxCaption();
