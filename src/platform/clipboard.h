// The desktop's clipboard, as UTF-8 text.
#pragma once

// 1 when the text was put on the clipboard.
int PutClipboardText(const char* utf8);
// Copies the clipboard's text (at most size - 1 bytes, zero-terminated); 0
// when there is none or the clipboard cannot be read.
int ReadClipboardText(char* utf8, int size);
