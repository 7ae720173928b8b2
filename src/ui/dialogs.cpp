#include "ui/dialogs.h"

// The chat and command entry box opens over the screen once text entry exists.
void OpenCommandEntry(Screen*, const char*) {}
