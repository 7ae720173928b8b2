// Message lines: the short list of coloured text lines at the top of the
// screen through which every subsystem reports, with a history of the lines
// that left it.
#pragma once
#include <cstdint>

struct Colour4;

struct MessageLine {
  uint32_t Time;          // TimeGetTime when the line was added (ms)
  char Text[128];         // markup, zero-terminated; empty: no line
  const Colour4* Colour;  // a palette entry or another long-lived colour
  uint8_t Serial;         // low byte of NextMessageSerial when added
  uint8_t PrefixLength;   // characters of the chat name prefix at the start of Text
  uint8_t Hidden;         // kept for recall, never drawn (typed commands)
  uint8_t PageIndex;      // font code page in which the line starts
};

enum { MessageLineTotal = 16, MessageLifeTime = 6000 };

extern MessageLine ShownMessages[MessageLineTotal];   // packed; index 0 the oldest
extern MessageLine MessageHistory[MessageLineTotal];  // index 15 the newest
extern int NextMessageSerial;
extern int ShowMessageHistory;
// 0 all messages are added; 1 lines of other players are dropped; 2 nothing.
extern int MessageBlockLevel;
// Set whenever a shown line is added or dropped (the host window repaints).
extern int HostWindowChanged;

// Adds a line. connection: the player connection that sent the text (0 or
// more), -1 a local message, -2 a typed command kept for recall but never
// drawn, below -2 a local message in code page 0. A text whose first byte is
// zero continues the sender's last line with the text after that byte.
void AddMessage(const char* text, const Colour4* colour, int connection);
// Moves shown line n into the history.
void DropMessage(int n);
void ClearMessages();
// Drops every shown line older than 6000 ms; once per frame.
void ExpireMessages();
// Walk the lines for the chat box: copy the line older (newer) than the one
// with the given serial (-1: start at the newest) without its name prefix,
// write its code page, and return its serial.
int RecallOlderMessage(char* buffer, int serial, int size, int* codePage);
int RecallNewerMessage(char* buffer, int serial, int size, int* codePage);

// Wrappers for local messages, formatted into 256 bytes first.
void AddMessagePair(const char* text1, const char* text2, const Colour4* colour);
// The second text (a name, a path) is shown in code page 0.
void AddMessageLatin(const char* text1, const char* text2, const Colour4* colour);
void AddMessageInt(const char* format, int value, const Colour4* colour);
void AddMessageFloat(const char* format, float value, const Colour4* colour);
void AddMessageFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AddInfoMessage(const char* text);   // light grey, sound 2
void AddErrorMessage(const char* text);  // light red, sound 4
void AddAlertMessage(const char* text);  // flashing red, sound 4
