// The command words of the whole program and the subsystems they go to.
#pragma once

struct CommandLine {
  const char* Text;      // the whole line
  const char* Word;      // at most 15 characters
  const char* Argument;  // after the word and its blanks
  int FromScript;
  int Flags;
};

// Runs a known word; 0 when the word is not one of the table.
int RunCommandWord(const CommandLine& line);
