// Single-player replays: the race setup, the players with their cars and
// setups, and every change of every car's controls, so that playback
// re-simulates the race from the same start. Recording writes
// "data\spr\temp_spr.spr" in place while the race runs (a recording cut off
// stays playable); CloseSPR completes it and a rename keeps it under a name.
#pragma once
#include <cstdint>

#include "race/replay_files.h"

struct Screen;

extern int RecordingSPR;
extern const char* const TempSPRName;  // "temp_spr"

// Closes a recording left open and starts "data\spr\temp_spr.spr" from the
// race record ("Could not create SPR file" when it cannot be made).
void StartSPRRecording();
// One control packet of a slot: count triples of {input index, value low, value high}.
void WriteSPRControls(int slot, const uint8_t* triples, int count);
void WriteSPRMessage(const char* text);
void WriteSPRCheck(uint32_t checksum);
// Ends a playback, or completes the recording (end packet, names, key and
// enciphered setups). 1 when a recording was completed with every write.
int CloseSPR();
// 1 while the completed temporary replay waits for a name.
int SPRFinished();
// Keeps the completed temporary replay under the automatic name, or under
// the name given ("_2", "_3" ... when taken; replace takes it over). 1 when kept.
int SaveSPRAuto();
int SaveSPRAs(const char* name, int replace);
// The automatic name of the race as it stands (64 bytes).
void BuildSPRAutoName(char* name);

// Header of "data\spr\<name>.spr" into a zeroed info: null or the reason.
const char* ReadSPRInfo(const char* name, ReplayInfo* info);
// Opens the replay for playback; with newRace a new race record is made for
// it. 0 on success; a failure is shown over the screen and leaves nothing open.
int OpenSPRForPlayback(Screen* screen, const char* name, int newRace);
// The players, their start places and setups, the layout and the first
// packet head. 0 on success; a failure closes the replay.
int ReadSPRHeader(Screen* screen);
// Applies the packets of the step (its low 16 bits); a check value that
// differs halts the replay.
void PlaySPRStep(uint32_t step);

// Playback state: 0 none, 1 playing, 2 ended at the end packet, 3 halted at
// a check value, 4 ended at damage.
int SPRPlaybackState();
// The revision of the replay opened last (7 or 8); a race it built records with it.
int SPRPlaybackRevision();
