// The replay list: the single-player and multiplayer replays with a summary
// of the one selected; play, delete and rename. The entry screen opens it for
// its "Replays" choice and queues the replay chosen.
#pragma once
#include "frame/screen.h"
#include "ui/file_list.h"

typedef void (*ReplayChosenCallback)(Screen* owner, const char* name);

struct ReplaysScreen {
  enum { MaxRows = 29, MaxSummaryLines = 6 };
  Screen Head;
  FileList Files;
  int FirstRow = 0;
  int Selected = -1;
  int SummaryLines = 0;
  char Summary[MaxSummaryLines][96] = {};
  ReplayChosenCallback OnSPR = nullptr, OnMPR = nullptr;
  Screen* Owner = nullptr;

  static Screen* Create(Screen* parent, ReplayChosenCallback onSPR, ReplayChosenCallback onMPR);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  void Rebuild();
  void Select(int entry);
  void Play();
};

// Opens the list as the parent's child unless it has one.
Screen* OpenReplaysScreen(Screen* parent, ReplayChosenCallback onSPR, ReplayChosenCallback onMPR);
// The kind shown (0 all, 1 single-player, 2 multiplayer) and the order (0
// name, 1 date), kept while the program runs.
extern int ReplayKindFilter;
extern int ReplaySortOrder;
