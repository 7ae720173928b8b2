// The debug log: one appended line per call, so every line survives a crash.
#pragma once

extern int DebugLogOn;

void ResetDebugLog();
void LogVersion();
int WriteDebugLog(const char* text);
int WriteDebugLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowErrorBox(const char* text);

// The file named by the command-line option "log"; empty when none.
extern char DebugLogName[260];
// The window that owns start-up boxes (null before the main window exists).
extern void* ErrorBoxOwner;
