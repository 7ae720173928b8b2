/*
 * Runs lines that come from the user, from scripts or from outside. A line without a leading slash
 * goes out as chat; one with a slash is split into a word and an argument and offered to
 * RunCommandWord, and what that does not take falls to UnknownWord, which may pass it to the host
 * commands or send it as chat. Chat and commands have separate flood timers that follow one rule.
 * Replies go to the message lines or, for scripts, into CommandReplyBuffer. ExecuteTextCommand
 * counts outside lines in progress, so that whatever they set off is marked as outside too.
 */
#include "frame/text_commands.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/command_words.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "net/connection.h"
#include "net/online_session.h"
#include "platform/clock.h"
#include "race/session_commands.h"
#include "race/single_replay.h"
#include "race/game_session.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/language.h"
#include "ui/message_lines.h"

char CommandReplyBuffer[CommandReplySize] = {};
int ScriptDepth = 0;

struct FloodTimer {
  // Needed beside Last because 0 is itself a possible clock value.
  int Used;  // 0: nothing accepted yet ("long ago")
  uint32_t Last;
};
static FloodTimer CommandTimer, ChatTimer;

void ResetFloodTimers() { CommandTimer = ChatTimer = FloodTimer{}; }

static int FloodCheck(FloodTimer& timer) {
  uint32_t now = TimeGetTime();
  // The unsigned difference stays right when the clock wraps. A refused line leaves Last alone, so
  // repeated tries do not lengthen the wait: after a line at 1000, one at 1500 is refused and one
  // at 1501 passes.
  if (timer.Used && now - timer.Last <= 500) {
    PlayInterfaceSound(3);
    return 0;
  }
  timer.Used = 1;
  timer.Last = now;
  return 1;
}

int CommandFloodCheck() { return FloodCheck(CommandTimer); }

int ChatFloodCheck() {
  // A host's chat is not held back and does not touch ChatTimer.
  if (OnlineMode == ONLINE_HOST) return 1;
  return FloodCheck(ChatTimer);
}

void CommandReply(const char* text, int fromScript) {
  if (fromScript) CopyStringPadded(CommandReplyBuffer, text, CommandReplySize);
  else AddMessage(text, &LightRed, -1);
}

int RequireParameter(const char* argument, int fromScript) {
  if (argument && argument[0]) return 1;
  CommandReply(NumberedText(36), fromScript);
  return 0;
}

const char* GetCommandWord(int size, char* word, const char* text) {
  int n = 0;
  // The first character is skipped without being looked at; callers have already found it to be a
  // slash.
  const char* p = text[0] ? text + 1 : text;
  while (*p && *p != '=' && *p != ' ') {
    // Characters that do not fit are dropped but still read past, so the argument starts at the
    // right place however long the word is. "/abc=  5" gives "abc" and "5".
    if (n < size - 1) word[n++] = *p;
    ++p;
  }
  word[n] = 0;
  if (*p) ++p;
  while (*p == ' ') ++p;
  return p;
}

// The rest of an argument after its first word and the blanks after it.
static const char* AfterFirstWord(const char* argument, int* wordLength) {
  const char* p = argument;
  while (*p && *p != ' ') ++p;
  *wordLength = (int)(p - argument);
  while (*p == ' ') ++p;
  return p;
}

int ParseNumberAndText(const char* argument, int* number, char* field, int fieldSize) {
  int length;
  const char* rest = AfterFirstWord(argument, &length);
  if (!*rest) return 37;
  char digits[16];
  // At most 15 characters of the first word are taken, which with the zero fill digits exactly. A
  // word without a leading number gives 0.
  snprintf(digits, sizeof digits, "%.*s", length < 15 ? length : 15, argument);
  *number = atoi(digits);
  CopyStringPadded(field, rest, fieldSize);
  return 0;
}

int ParseLetterAndText(const char* argument, char* letter, char* field) {
  int length;
  const char* rest = AfterFirstWord(argument, &length);
  if (!*rest) return 37;
  if (length > 1) return 44;
  *letter = (char)toupper((unsigned char)argument[0]);
  CopyStringPadded(field, rest, 16);
  return 0;
}

int MasterCommandKind(const char* word) {
  if (strcasecmp(word, "m") == 0) return 1;
  if (strcasecmp(word, "find") == 0) return 2;
  if (strcasecmp(word, "w") == 0) return 3;
  if (strcasecmp(word, "ws") == 0) return 4;
  return 0;
}

// Slash commands pass at once, except the words MasterCommandKind knows, which are held to the
// command timer even from a script. "/me" counts as plain text: it is held to that timer only when
// it does not come from a script.
int MaySendText(const char* text, int fromScript) {
  if (!text) return 0;
  if (text[0] == '/') {
    char word[16];
    GetCommandWord(16, word, text);
    if (strcasecmp(word, "me") != 0) return MasterCommandKind(word) ? CommandFloodCheck() : 1;
  }
  return fromScript ? 1 : CommandFloodCheck();
}

// The cut of a long chat line: 63 characters, moved before a caret that
// would lose its code byte to the second piece.
static int ChatCut(const char* text) {
  int i = 0;
  while (i < 63) {
    // A caret and its code count as one step of two. With such a pair at index 62 the step would
    // end at 64, so the cut falls at 62 and the pair moves whole to the second piece.
    int step = text[i] == '^' && text[i + 1] ? 2 : 1;
    if (i + step > 63) break;
    i += step;
  }
  return i;
}

static void SendChatPiece(const char* piece, int continuation) {
  // The text field runs from byte 4 to the end, 4 + 64 = 68, and zeros fill what the text leaves.
  uint8_t packet[68] = {};
  packet[0] = 1;
  if (continuation) CopyStringPadded((char*)packet + 5, piece, 63);
  else CopyStringPadded((char*)packet + 4, piece, 64);
  const char* text = (const char*)packet + 4;
  if (OnlineMode != ONLINE_NONE)
    for (int i = 0; i < ConnectionCount && i < MaxConnections; ++i) SendPacketToConn(i, packet, 68);
  if (RecordingMPR) AddMPRMessage(text);
  if (RecordingSPR) WriteSPRMessage(text);
  AddMessage(text, &Green, 0);
}

void SendChatLine(const char* text) {
  // Up to 63 characters and the zero fill one packet's text field; a longer line is cut once,
  // never into three.
  if ((int)strlen(text) < 64) {
    SendChatPiece(text, 0);
    return;
  }
  int cut = ChatCut(text);
  char first[64];
  snprintf(first, sizeof first, "%.*s", cut, text);
  SendChatPiece(first, 0);
  SendChatPiece(text + cut, 1);
}

static void UnknownWord(const char* text, const char* word, int fromScript) {
  // "/end" without a connection, in game states 2 and 3, stops the simulation instead of being
  // sent as chat.
  if ((GameState == 2 || GameState == 3) && OnlineMode == ONLINE_NONE && strcasecmp(word, "end") == 0) {
    StopGameSimulation();
    return;
  }
  if (OnlineMode == ONLINE_GUEST) {
    SendChatLine(text);
    return;
  }
  // 0 means the line is no host command and goes out as chat; 2 means HostReplyText holds an
  // answer to show. Other results need nothing more here.
  int result = ExecuteHostCommand(text, 0);
  if (result == 0) {
    SendChatLine(text);
  } else if (result == 2) {
    int found = 0;
    const char* reply = TranslateNumberedText(HostReplyText, &found);
    if (fromScript) CopyStringPadded(CommandReplyBuffer, reply, CommandReplySize);
    else AddMessage(reply, &LightRed, found ? -1 : -3);
  }
}

// Lines from outside and everything they set off (scripts, "say", simulated
// key presses that send function-key texts) count as from outside.
static int OutsideDepth = 0;

int CommandFromOutside() { return OutsideDepth > 0; }

static void ExecuteLine(const char* text, intptr_t flags);

void ExecuteTextCommand(Screen*, const char* text, intptr_t flags) {
  if (!text || !text[0]) return;
  int outside = (flags & COMMAND_FROM_OUTSIDE) ? 1 : 0;
  // A line set off by an outside line comes back through here without the flag; the count is then
  // still above 0, and the flag is put back. The same amount is taken off afterwards, so nested
  // calls balance.
  OutsideDepth += outside;
  ExecuteLine(text, OutsideDepth > 0 ? flags | COMMAND_FROM_OUTSIDE : flags);
  OutsideDepth -= outside;
}

static void ExecuteLine(const char* text, intptr_t flags) {
  int fromScript = (flags & COMMAND_FROM_SCRIPT) ? 1 : 0;
  if (text[0] != '/') {
    if (ChatFloodCheck()) SendChatLine(text);
    return;
  }
  if (!text[1]) return;
  char word[16];
  const char* argument;
  if (text[1] == '/') {
    // Two slashes are short for the run command: "//name" is handled as "/run name".
    strcpy(word, "run");
    argument = text + 2;
    while (*argument == ' ') ++argument;
  } else {
    argument = GetCommandWord(16, word, text);
  }
  // "/me" is chat: it uses the chat timer, is not echoed and is not offered to RunCommandWord.
  if (strcasecmp(word, "me") == 0) {
    if (!ChatFloodCheck()) return;
    UnknownWord(text, word, fromScript);
    return;
  }
  if (!fromScript) AddMessage(text, &LightGrey, -2);
  CommandLine line{text, word, argument, fromScript, (int)flags};
  if (RunCommandWord(line)) return;
  UnknownWord(text, word, fromScript);
}
