/*
 * Passes text to and from SDL's clipboard, refusing while the video subsystem is not running.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <cstdio>

int PutClipboardText(const char* utf8) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  return SDL_SetClipboardText(utf8) == 0 ? 1 : 0;
}

int ReadClipboardText(char* utf8, int size) {
  if (size <= 0) return 0;
  utf8[0] = 0;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return 0;
  char* text = SDL_GetClipboardText();
  if (!text) return 0;
  snprintf(utf8, (size_t)size, "%s", text);
  // SDL allocated the text, so SDL must free it.
  SDL_free(text);
  return utf8[0] != 0;
}
