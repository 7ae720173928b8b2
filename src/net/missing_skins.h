// The skins that other players use and this computer lacks, for the skin
// downloader (least form: the list only).
#pragma once

enum { MaxMissingSkins = 48, MissingSkinNameSize = 20 };

// Adds the name (at most 19 characters kept) unless it is listed or the list
// is full.
void AddMissingSkin(const char* name);
int MissingSkinCount();
const char* MissingSkinName(int index);
void ClearMissingSkins();
