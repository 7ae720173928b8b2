// The main window: its message handler table, held keys and the mouse record.
#pragma once
#include <cstdint>

#include "frame/screen.h"

typedef intptr_t (*MessageHandler)(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);

extern void* MainWindow;
extern int ShiftHeld, CtrlHeld, AltHeld;
extern uint8_t KeyDown[262];
extern int WindowInactive;
extern int FKeyInsertMode;
extern MouseEvent TheMouseEvent;

int AddMessageHandler(unsigned message, MessageHandler handler);
void RegisterMessageHandlers();
intptr_t MainWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Creates the window "Kivora"; for a host status window (hostWindow 1) a small one.
int CreateMainWindow(void* instance, int showCommand, int hostWindow);
void DestroyMainWindow();
void RequestQuit();
void BeginExit();
void EndFunctionKeyCapture();
// The two per-frame wheel flags.
void ClearWheelFlags();
