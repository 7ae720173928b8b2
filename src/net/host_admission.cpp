#include "net/host_admission.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

char WelcomeText[200];

void LoadWelcomeText(const char* path) {
  memset(WelcomeText, 0, sizeof WelcomeText);
  FILE* f = OpenFile(path, "r");
  if (!f) return;
  size_t n = fread(WelcomeText, 1, sizeof WelcomeText - 1, f);
  WelcomeText[n] = 0;
  fclose(f);
}
