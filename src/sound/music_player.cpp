/*
 * Decides which music track plays and starts another when it ends, using tables that the channel
 * file fills and the radio editor changes in place. Poll runs Update, which first feeds or closes
 * the open track and leaves while one is still decoding; otherwise it works out the wanted
 * channel, and ChooseTrack draws a track by weight, avoiding recent ones. CurrentChannel at -1
 * blocks further tries until SetChannel. CurrentTrack and Recent hold indices into the track
 * table, so Clear and LoadFile reset them.
 */
#include "sound/music_player.h"

#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

namespace Radio {
int ChannelCount = 1;
char ChannelNames[MaxChannels][ChannelNameSize] = {"Setup"};
int TrackCount;
Track Tracks[MaxTracks];
int CurrentChannel;
int CurrentTrack = -1;
int RecentCount;
int Recent[MaxTracks];
int InGame;
int StopRequest;
int (*TrackFileCheck)(const char* path);
}  // namespace Radio

using namespace Radio;

void Radio::SetChannel(int channel) { CurrentChannel = channel; }
void Radio::SetInGame(int flag) { InGame = flag; }

void Radio::Clear() {
  memset(ChannelNames, 0, sizeof ChannelNames);
  strcpy(ChannelNames[0], "Setup");
  ChannelCount = 1;
  TrackCount = 0;
  memset(Tracks, 0, sizeof Tracks);
  CurrentTrack = -1;
  RecentCount = 0;
}

static int IsRecent(int track) {
  for (int i = 0; i < RecentCount; ++i)
    if (Recent[i] == track) return 1;
  return 0;
}

static int TrackFileExists(int track) {
  if (!IsPlainFileName(Tracks[track].Name)) return 0;
  char path[160];
  if (snprintf(path, sizeof path, "%sdata\\ogg\\%s.ogg", Config::MusicPath, Tracks[track].Name) >= (int)sizeof path)
    return 0;  // a music folder too long for a path
  return TrackFileCheck ? TrackFileCheck(path) : FileExists(path);
}

// Picks and starts a track of the channel; the channel becomes -1 when none
// can play.
static void ChooseTrack(int channel) {
  // A track enters the list at most 3 times, whatever weight the file held, so 64 tracks fill at
  // most 192 entries. Weights 3 and 1 for tracks 0 and 1 give 0, 0, 0, 1: track 0 has three
  // chances in four.
  int list[MaxTracks * 3];
  int count = 0;
  for (;;) {
    count = 0;
    for (int t = 0; t < TrackCount; ++t) {
      if (IsRecent(t) || !TrackFileExists(t)) continue;
      for (int w = 0; w < Tracks[t].Weights[channel] && w < 3; ++w) list[count++] = t;
    }
    if (count) break;
    if (!RecentCount) {
      CurrentChannel = -1;
      return;
    }
    // Nothing was eligible, so the oldest recent track is forgotten and the list is built again.
    // If three tracks played as 2, 0, 1, dropping 2 makes it the only candidate. RecentCount falls
    // each round, so the loop ends.
    memmove(Recent, Recent + 1, sizeof(int) * (size_t)--RecentCount);
  }
  int left = count;
  while (left) {
    const int r = StepFrameRandom();
    // Entries of failed tracks are -1; the search steps past them and wraps round. It ends because
    // left above 0 means a usable entry remains.
    int pick = r % count;
    while (list[pick] < 0) pick = (pick + 1) % count;
    const int track = list[pick];
    if (PlayMusicFile(Tracks[track].Name)) {
      if (InGame) {
        char text[96];
        snprintf(text, sizeof text, "Play : %s", Tracks[track].Name);
        AddMessage(text, &TextPalette.LightGrey, -1);
      }
      CurrentTrack = track;
      if (RecentCount == MaxTracks) memmove(Recent, Recent + 1, sizeof(int) * (size_t)--RecentCount);
      Recent[RecentCount++] = track;
      return;
    }
    char text[96];
    snprintf(text, sizeof text, "Failed : %s", Tracks[track].Name);
    AddMessage(text, &TextPalette.LightRed, -1);
    // Every entry of the failed track goes, so one with weight 3 takes 3 off left and is not tried
    // again in this call.
    for (int i = 0; i < count; ++i)
      if (list[i] == track) {
        list[i] = -1;
        --left;
      }
  }
  CurrentChannel = -1;
}

void Radio::Update(int hold) {
  if (!SoundIsOn()) return;
  if (MusicTrackOpen()) {
    if (MusicDecoderOk())
      RefillMusicWindow();
    else
      StopMusic(0);
  }
  if (hold || MusicDecoding()) {
    StopRequest = 0;
    return;
  }
  if (StopRequest) {
    StopRequest = 0;
    StopMusic(0);
  }
  int wanted, channel;
  if (InGame) {
    wanted = (GameState == 3 && Config::MusicReplay) || (GameState == 2 && Config::MusicGame);
    // With no channels at all this gives -1, which the test below treats as nothing to play.
    if (Config::MusicChannel > ChannelCount - 1) Config::MusicChannel = ChannelCount - 1;
    channel = Config::MusicChannel;
  } else {
    wanted = Config::MusicSetup;
    channel = 0;
  }
  if (!wanted || channel < 0) {
    if (MusicTrackOpen()) StopRequest = 1;
    return;
  }
  if (MusicTrackOpen()) {
    if (CurrentTrack < 0) {
      if (InGame && !MusicDecoding()) StopMusic(0);
    } else if (!Tracks[CurrentTrack].Weights[channel]) {
      StopRequest = 1;
    }
    return;
  }
  // A channel on which nothing could play stays quiet until it is set again.
  if (CurrentChannel < 0) return;
  CurrentChannel = channel;
  ChooseTrack(channel);
}

void Radio::Poll(int hold) {
  // Update closes a track without halting the ring, so that a successor can carry on in it. The
  // ring is halted here only when no successor was started.
  const int before = MusicTrackOpen();
  Update(hold);
  if (before && !MusicTrackOpen()) StopMusic(1);
}

static void MusicFilePath(const char* name, char* path, int size) {
  snprintf(path, (size_t)size, "%s%s", Config::MusicPath, name);
}

int Radio::LoadFile(const char* name) {
  char path[160];
  MusicFilePath(name, path, sizeof path);
  BinaryFile f;
  int reserved = 0, version = 0;
  if (!f.Open(nullptr, path, "ZNRDIO", &reserved, &version, FileVersion, 0)) return 0;
  const int channels = f.ReadInt();
  if (f.PastEnd || channels < 0 || channels > MaxChannels) {
    f.Close();
    return 0;
  }
  // Names and tracks are read into copies and reach the tables only once the whole file has proved
  // readable; a damaged file leaves the player as it was.
  char names[MaxChannels][ChannelNameSize] = {};
  for (int c = 0; c < channels; ++c) {
    f.ReadBytes(names[c], ChannelNameSize);
    names[c][ChannelNameSize - 1] = 0;
  }
  const int tracks = f.ReadInt();
  if (f.PastEnd || tracks < 0 || tracks > MaxTracks) {
    f.Close();
    return 0;
  }
  static Track read[MaxTracks];
  memset(read, 0, sizeof read);
  // Files before version 232 hold names of 24 bytes; the cleared array leaves the other 16 zero.
  const int nameSize = version < 232 ? 24 : TrackNameSize;
  for (int t = 0; t < tracks; ++t) {
    f.ReadBytes(read[t].Name, nameSize);
    read[t].Name[TrackNameSize - 1] = 0;
    if (nameSize < TrackNameSize) read[t].Name[nameSize - 1] = 0;
    f.ReadBytes(read[t].Weights, MaxChannels);
  }
  const int damaged = f.PastEnd;
  f.Close();
  if (damaged) return 0;
  memcpy(ChannelNames, names, sizeof names);
  ChannelCount = channels;
  memcpy(Tracks, read, sizeof read);
  TrackCount = tracks;
  CurrentTrack = -1;
  RecentCount = 0;
  return 1;
}

int Radio::SaveFile(const char* name) {
  char path[160];
  MusicFilePath(name, path, sizeof path);
  BinaryFile f;
  if (!f.Create(nullptr, path, "ZNRDIO", 0, FileVersion)) return 0;
  f.WriteInt(ChannelCount);
  for (int c = 0; c < ChannelCount; ++c) f.WriteString(ChannelNames[c], ChannelNameSize);
  f.WriteInt(TrackCount);
  for (int t = 0; t < TrackCount; ++t) {
    f.WriteString(Tracks[t].Name, TrackNameSize);
    f.WriteBytes(Tracks[t].Weights, MaxChannels);
  }
  return f.Close();
}
