// The main window: its message handler table, held keys and the mouse record.
#pragma once
#include <cstdint>

#include "frame/screen.h"

struct WindowMessage;

typedef intptr_t (*MessageHandler)(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);

extern void* MainWindow;
extern int ShiftHeld, CtrlHeld, AltHeld;
// 0..255 by virtual-key code; 1..3 mouse buttons; 4, 5 wheel this frame;
// 256..261 the navigation keys Up, Down, Right, Left, Page Up, Page Down.
extern uint8_t KeyDown[262];
extern int ArrowHeld[4];  // Right, Left, Down, Up
extern int WindowInactive;
extern int FKeyInsertMode;
extern int InfoDisplay;   // 0..4, chosen with function keys 9 to 12
extern MouseEvent TheMouseEvent;
extern int LastInsideX, LastInsideY;  // the last position inside the display

int AddMessageHandler(unsigned message, MessageHandler handler);
void RegisterMessageHandlers();
intptr_t MainWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Hands one pumped message to the window: characters only for screens that
// take translated keys, WM_QUIT as the quit request.
void DispatchWindowMessage(const WindowMessage& message);
// Creates the window "Kivora"; hostWindow 1 for the host's status window.
int CreateMainWindow(void* instance, int showCommand, int hostWindow);
void DestroyMainWindow();
void ApplyWindowStyle();
void RequestQuit();
void BeginExit();
void RequestDisplayMode(int index);
void RequestDeviceRestart();
void SimulateKeyPress(int ctrl, int shift, int alt, int key);
void CentreMouseCursor();
int RebuildAfterModeChange();
void EndFunctionKeyCapture();
// The two per-frame wheel flags.
void ClearWheelFlags();
// A request of a later copy of the program (handed over by the instance link):
// "file <kind> [name]" or "stop"; the answer starts with the result code.
void HandleInstanceRequest(const char* request, char* answer, int answerSize);
// Copies a file name handed over by a later copy when it is a plain name of
// at most 63 characters; 0 (and nothing copied) otherwise.
int ReadHandedName(const char* text, char name[64]);
