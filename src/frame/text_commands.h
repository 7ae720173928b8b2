// Typed commands, chat and command scripts: every line a user or a program
// gives the system passes through ExecuteTextCommand.
#pragma once
#include <cstdint>

#include "platform/processes.h"  // SpawnProgram

struct Screen;

// Where a line comes from (the flags of ExecuteTextCommand). A line from
// outside (the remote-control link) may not start programs.
enum { COMMAND_FROM_SCRIPT = 1, COMMAND_FROM_OUTSIDE = 2 };
enum { CommandReplySize = 128, ScriptDepthLimit = 16, ScriptSizeLimit = 2048, ScriptLineSize = 96 };
// Lines that scripts may run for one line given at the top.
enum { ScriptLinesPerCommand = 4096 };

extern char CommandReplyBuffer[CommandReplySize];
extern int ScriptDepth;

// Runs one line. flags: COMMAND_FROM_SCRIPT sends replies to
// CommandReplyBuffer and does not record the line; COMMAND_FROM_OUTSIDE.
void ExecuteTextCommand(Screen* screen, const char* text, intptr_t flags);
// 1 while a line from outside (or what it set off) runs.
int CommandFromOutside();
void CommandReply(const char* text, int fromScript);
int RequireParameter(const char* argument, int fromScript);
// The word after the slash (at most size - 1 characters, up to the end, an
// equals sign or a blank) and the rest after any blanks.
const char* GetCommandWord(int size, char* word, const char* text);
// 37 when nothing follows the first word, else 0.
int ParseNumberAndText(const char* argument, int* number, char* field, int fieldSize);
// 37 when nothing follows, 44 when the first word is longer than one
// character, else 0; field holds 16 bytes.
int ParseLetterAndText(const char* argument, char* letter, char* field);
int CommandFloodCheck();
int ChatFloodCheck();
// Starts the flood timers "long ago" again (start-up and tests).
void ResetFloodTimers();
int MaySendText(const char* text, int fromScript);
int MasterCommandKind(const char* word);
void RunScript(const char* name);
// Sends a chat line (in one or two pieces) and shows it.
void SendChatLine(const char* text);

// Starts a program without a shell from its words (argv null-terminated);
// 1 when started. SpawnProgram (platform/processes.h) unless tests and
// fuzzers put their own in.
extern int (*StartProgram)(char* const* argv);
