// The desktop clipboard (platform/clipboard.h, in UTF-8) and the conversions
// between UTF-8 and the Windows code pages of the font's pages.
#pragma once
#include "platform/clipboard.h"  // PutClipboardText, ReadClipboardText

// The Windows code page of font page n (1252 for page 0).
int WindowsCodePageOf(int page);
// Converts n bytes in a Windows code page to UTF-8 in out (size bytes, always
// zero-terminated); characters that cannot be converted become '?'. Returns
// the bytes written.
int CodePageToUtf8(int codePage, const char* bytes, int n, char* out, int size);
// Converts UTF-8 to the code page; unconvertible characters become '?'.
int Utf8ToCodePage(int codePage, const char* utf8, char* out, int size);

