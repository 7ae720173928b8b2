// Sound output and music: the calls the frame makes.
#pragma once

extern int SoundOn;
extern int MusicOn;
int MusicPlaying();
void ToggleSound();
void UpdateMusicStream();
void ShutdownSound();
void SoundShutdown();
