// The main window's message handlers (registered by RegisterMessageHandlers).
#pragma once
#include <cstdint>

intptr_t WndKeyDown(void* window, unsigned message, uintptr_t key, intptr_t lParam);
intptr_t WndKeyUp(void* window, unsigned message, uintptr_t key, intptr_t lParam);
intptr_t WndChar(void* window, unsigned message, uintptr_t character, intptr_t lParam);
intptr_t WndMouse(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Delivers a key code or character as kind 1 to the host console or the current screen.
void DeliverKey(int code);
