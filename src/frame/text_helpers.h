// Small routines on texts shared by every subsystem.
#pragma once
#include <cstddef>

// Markup text to reduced markup in a buffer of n bytes: colour codes dropped,
// caret-8 and caret-colon written as caret-L, two carets kept. Returns the end
// of the written bytes (the terminating zero).
char* StripColourCodes(char* destination, const char* text, int n);
