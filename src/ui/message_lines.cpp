/*
 * Keeps two fixed arrays of message lines, the shown ones and those already dropped, with the
 * latest arrivals at the end. Shown lines stay packed from index 0, so the first empty text marks
 * the end, which the search for a slot, clearing and expiry rely on. AddMessage builds a line,
 * sends a remote copy, logs it and stamps it; DropMessage is the way from the shown lines to the
 * history.
 */
#include "ui/message_lines.h"

#include <cstring>

#include "frame/debug_log.h"
#include "frame/text_helpers.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "remote/tessel.h"
#include "ui/code_pages.h"
#include "ui/colours.h"

MessageLine ShownMessages[MessageLineTotal] = {};
MessageLine MessageHistory[MessageLineTotal] = {};
int NextMessageSerial = 0;
int ShowMessageHistory = 0;
int MessageBlockLevel = 0;
int HostWindowChanged = 0;

// Appends text to the zero-terminated text in a buffer of size bytes, cutting it.
static void Append(char* buffer, int size, const char* text) {
  // strnlen stops at size, so a buffer without a terminator is left untouched; otherwise "abcde"
  // plus "xyz" in 8 bytes gives "abcdexy".
  int at = (int)strnlen(buffer, (size_t)size);
  for (; at < size - 1 && *text; ++at, ++text) buffer[at] = *text;
  if (at < size) buffer[at] = 0;
}

// The player name of a connection, at most the 24 bytes of its name field.
static void CopyPlayerName(char* name, const Connection& c) {
  // The field may be full with no terminator, so name needs 25 bytes.
  memcpy(name, c.Name, 24);
  name[24] = 0;
}

// "^7", the name with each caret-9 written as caret-7, then " ^7: ^8".
static void BuildNamePrefix(char* prefix, const char* name) {
  // "^9Bob" becomes "^7^7Bob ^7: ^8"; a name of 24 bytes makes at most 33, well within the 64.
  memset(prefix, 0, 64);
  int n = 0;
  prefix[n++] = '^';
  prefix[n++] = '7';
  for (const char* c = name; *c;) {
    if (*c == '^') {
      if (!c[1]) break;  // a caret at the very end is dropped
      prefix[n++] = '^';
      prefix[n++] = c[1] == '9' ? '7' : c[1];
      c += 2;
    } else {
      prefix[n++] = *c++;
    }
  }
  Append(prefix, 64, " ^7: ^8");
}

// A typed command as it may be copied out: the slashes and the command word,
// with anything after it (a password, for instance) masked.
static void MaskCommandArgument(char* out, const char* text, int size) {
  int i = 0;
  while (text[i] == '/') ++i;
  while (text[i] && text[i] != ' ' && text[i] != '=') ++i;
  // For "/login abc" wordEnd is 6, one separator is kept, and the result is "/login ***"; a
  // command without an argument is copied unmasked.
  int wordEnd = i;
  while (text[i] == ' ' || text[i] == '=') ++i;
  if (!text[i]) {
    CopyStringPadded(out, text, size);
    return;
  }
  char word[128];
  CopyStringPadded(word, text, wordEnd + 2 < (int)sizeof word ? wordEnd + 2 : (int)sizeof word);
  CopyStringPadded(out, word, size);
  Append(out, size, "***");
}

static void ContinueLine(const char* continuation, const char* prefix, const char* name) {
  int found = -1;
  // Runs to the end so that the newest match wins; a /me line has no prefix and is known by its
  // colour's address and the name.
  for (int i = 0; i < MessageLineTotal; ++i) {
    const MessageLine& line = ShownMessages[i];
    if (!line.Text[0]) continue;
    if (HasPrefixNoCase(line.Text, prefix) ||
        (line.Colour == &TextPalette.Yellow && HasPrefixNoCase(line.Text, name)))
      found = i;
  }
  if (found < 0) return;
  MessageLine& line = ShownMessages[found];
  // A continuation that does not fit is dropped whole, not cut.
  if (strlen(line.Text) + strlen(continuation) >= sizeof line.Text) return;
  Append(line.Text, sizeof line.Text, continuation);
  if (DebugLogName[0]) WriteDebugLog(continuation);
}

static int IsMeCommand(const char* text) {
  // The tests run left to right and stop at the terminator, so a short text is not read past its
  // end.
  return (text[1] == 'm' || text[1] == 'M') && (text[2] == 'e' || text[2] == 'E') &&
         text[3] == ' ';
}

static void SendRemoteCopy(const MessageLine& line, const char* passed, const Connection* from) {
  if (TesselState != 2) return;
  if (from && (TesselFlags & 4)) {
    // 4 tag bytes, 24 for the user name, 24 for the player name and 64 for the text make 116;
    // passed is sent because the line already carries the name.
    unsigned char packet[116] = {'M', 'S', 'S', 0};
    CopyStringPadded((char*)packet + 4, from->UserName, 24);
    char name[25];
    CopyPlayerName(name, *from);
    CopyStringPadded((char*)packet + 28, name, 24);
    StripColourCodes((char*)packet + 52, passed, 64);
    Tessel::Send(packet, sizeof packet);
    return;
  }
  unsigned char packet[132] = {'M', 'S', 'O', 0};
  char masked[128];
  const char* text = line.Text;
  if (line.Hidden) {
    MaskCommandArgument(masked, line.Text, sizeof masked);
    text = masked;
  }
  StripColourCodes((char*)packet + 4, text, 128);
  Tessel::Send(packet, sizeof packet);
}

void AddMessage(const char* text, const Colour4* colour, int connection) {
  if (!text || MessageBlockLevel == 2) return;
  // Other non-zero levels stop only lines that come from a connection.
  if (MessageBlockLevel != 0 && connection >= 0) return;

  const Connection* from = nullptr;
  char name[25] = {};
  char prefix[64] = {};
  if (MessageBlockLevel == 0 && connection >= 0 && connection < ConnectionCount &&
      connection < MaxConnections) {
    from = &Connections[connection];
    CopyPlayerName(name, *from);
    BuildNamePrefix(prefix, name);
  }

  if (!text[0]) {
    // A player's empty text carries the continuation after its terminator, so text + 1 must start
    // a zero-terminated string.
    if (from) ContinueLine(text + 1, prefix, name);
    return;
  }
  // Other slash texts from players are never shown, and take no line's place.
  if (from && text[0] == '/' && !IsMeCommand(text)) return;

  int slot = 0;
  while (slot < MessageLineTotal && ShownMessages[slot].Text[0]) ++slot;
  if (slot == MessageLineTotal) {
    DropMessage(0);
    slot = MessageLineTotal - 1;
  }
  MessageLine& line = ShownMessages[slot];
  line = MessageLine{};
  if (from && text[0] == '/') {
    CopyStringPadded(line.Text, name, sizeof line.Text);
    Append(line.Text, sizeof line.Text, " ^8");
    // Skips "/me ", so "/me waves" from Bob becomes "Bob ^8waves".
    Append(line.Text, sizeof line.Text, text + 4);
    colour = &TextPalette.Yellow;
  } else if (from) {
    CopyStringPadded(line.Text, prefix, sizeof line.Text);
    Append(line.Text, sizeof line.Text, text);
    line.PrefixLength = (uint8_t)strlen(prefix);
  } else {
    CopyStringPadded(line.Text, text, sizeof line.Text);
    line.PageIndex = (uint8_t)(connection >= -1 ? TranslationCodePage : 0);
  }
  // Set before the remote copy and the log, since both decide by it whether to mask.
  line.Hidden = connection == -2 ? 1 : 0;

  SendRemoteCopy(line, text, from);
  if (DebugLogName[0]) {
    if (line.Hidden) {
      char masked[128];
      MaskCommandArgument(masked, line.Text, sizeof masked);
      WriteDebugLog(masked);
    } else {
      WriteDebugLog(line.Text);
    }
  }

  line.Time = TimeGetTime();
  // The stored serial wraps from 255 back to 0.
  line.Serial = (uint8_t)NextMessageSerial++;
  line.Colour = colour;
  HostWindowChanged = 1;
}

void DropMessage(int n) {
  if (n < 0 || n >= MessageLineTotal) return;
  memmove(&MessageHistory[0], &MessageHistory[1], sizeof(MessageLine) * (MessageLineTotal - 1));
  // Saved before the next move overwrites slot n; the oldest history line has just fallen out.
  MessageHistory[MessageLineTotal - 1] = ShownMessages[n];
  memmove(&ShownMessages[n], &ShownMessages[n + 1],
          sizeof(MessageLine) * (size_t)(MessageLineTotal - 1 - n));
  ShownMessages[MessageLineTotal - 1] = MessageLine{};
  HostWindowChanged = 1;
}

void ClearMessages() {
  while (ShownMessages[0].Text[0]) DropMessage(0);
}

void ExpireMessages() {
  uint32_t now = 0;
  int haveNow = 0;
  for (int i = 0; i < MessageLineTotal && ShownMessages[i].Text[0];) {
    if (!haveNow) {
      now = TimeGetTime();
      haveNow = 1;
    }
    // Unsigned subtraction survives the clock wrapping: now 5 and Time 0xFFFFFFFB give 10.
    if (now - ShownMessages[i].Time > (uint32_t)MessageLifeTime)
      DropMessage(i);  // the same index holds the next line now
    else
      ++i;
  }
}
