/*
 * Holds a small fixed list of distinct names, filled by adds and emptied by resetting the count.
 */
#include "net/missing_skins.h"

#include <cstdio>
#include <cstring>

static char Names[MaxMissingSkins][MissingSkinNameSize];
static int Count = 0;

void AddMissingSkin(const char* name) {
  char kept[MissingSkinNameSize];
  // Cut first, so names alike in their first 19 characters count as one.
  snprintf(kept, sizeof kept, "%s", name);
  for (int i = 0; i < Count; ++i)
    if (!strcmp(Names[i], kept)) return;
  if (Count >= MaxMissingSkins) return;
  memcpy(Names[Count++], kept, sizeof kept);
}

int MissingSkinCount() { return Count; }

const char* MissingSkinName(int index) { return index >= 0 && index < Count ? Names[index] : ""; }

void ClearMissingSkins() { Count = 0; }
