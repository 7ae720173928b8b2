// Reading the lines of a language file ("data\language\%s.txt") in place.
#pragma once
#include <cstddef>

constexpr int LANGUAGE_LINE_MAX = 127;  // a line is used up to this many characters
constexpr int LANGUAGE_KEY_LENGTH = 11;

// Walks the lines of data (size bytes; data[size] must be writable). Lines end
// in CR, LF or both; empty lines and NUL bytes between lines are skipped. Each
// line is cut to LANGUAGE_LINE_MAX characters and zero-terminated in place.
// For every line longer than the key, the separator after the key is replaced
// by a zero and entry(line, user) is called: line holds the key, line + 12 the
// text. The walk stops early when entry returns 0.
void WalkLanguageLines(char* data, size_t size, int (*entry)(char* line, void* user), void* user);

// 1 when text takes the same printf arguments as english, in the same order;
// 0 when they differ, or text holds %n or a broken conversion that english
// does not have.
int SamePlaceholders(const char* english, const char* text);
