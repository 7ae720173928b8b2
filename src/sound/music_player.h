// The music player: tracks of "data\ogg" chosen by their weights on a
// channel. Channel 0 plays in the menus; "Music Channel " in races and
// replays when the settings allow. The channel file is "data\ogg\radio.rad".
#pragma once
#include <cstdint>

struct Screen;

namespace Radio {
enum { MaxChannels = 8, MaxTracks = 64, ChannelNameSize = 32, TrackNameSize = 40, FileVersion = 246 };

struct Track {
  char Name[TrackNameSize];  // without folder and ".ogg"
  uint8_t Weights[MaxChannels];  // 0 never on that channel
};

extern int ChannelCount;
extern char ChannelNames[MaxChannels][ChannelNameSize];
extern int TrackCount;
extern Track Tracks[MaxTracks];
extern int CurrentChannel;
extern int CurrentTrack;  // -1 none
extern int RecentCount;
extern int Recent[MaxTracks];  // oldest first
extern int InGame;
extern int StopRequest;

// Tests replace the check that a track's file exists (null: the file's).
extern int (*TrackFileCheck)(const char* path);

void SetChannel(int channel);
void SetInGame(int flag);
// Once a frame: keeps the track fed and chooses the next one. hold: let the
// current track finish without starting another.
void Update(int hold);
void Poll(int hold);
// The channel file below the music path; 1 on success.
int LoadFile(const char* name);
int SaveFile(const char* name);
// Clears the channels and tracks (one setup channel).
void Clear();
}  // namespace Radio
