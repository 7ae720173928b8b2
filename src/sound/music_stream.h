// Music streaming: Ogg Vorbis files of "data\ogg" decoded into the music ring
// behind its play cursor, refilled once a frame.
#pragma once

// The 128 KB read window, made at start-up and freed at shutdown.
int AllocateMusicWindow();
void FreeMusicWindow();
// Plays "%sdata\ogg\%s.ogg" (music path, name); 1 when the track is open.
int PlayMusicFile(const char* name);
// Closes the track; with stop set also halts the music ring (mode 2 to 1).
void StopMusic(int stop);
// Once a frame while music plays.
void UpdateMusicStream();
// 1 while a track is open and being decoded.
int MusicDecoding();
// 1 while a track file is open; the decoder still fine.
int MusicTrackOpen();
int MusicDecoderOk();
// Moves the window on when the decoder has used most of it (the player does
// it once a frame).
void RefillMusicWindow();
