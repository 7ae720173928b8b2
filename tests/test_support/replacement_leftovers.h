// Whether a replacement of a file left its temporary file beside it.
#pragma once
#include <string>

// 1 when the folder of the native path holds a file named after it with
// ".tmp" after the name (the unique temporary names of a replacement).
bool ReplacementLeftBehind(const std::string& nativePath);
