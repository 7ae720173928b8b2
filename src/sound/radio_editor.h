// The editor of the music player's channel file: channels as columns, tracks
// as rows (24 a page), each cell the track's weight on the channel.
#pragma once

struct Screen;

namespace RadioEditor {
Screen* Create(Screen* parent);
// The edits its buttons make; each marks the file changed. 0 when refused.
int NewChannel();
int RenameChannel(int channel, const char* name);  // the setup channel keeps its name
int DeleteChannel(int channel);                    // not the setup channel; the last takes its place
int NewTrack();
int SelectTrackFile(int track, const char* fileName);  // a plain name, ".ogg" dropped, 39 characters
int DeleteTrack(int track);                             // the last track takes its place
// A left click raises the weight up to 3, a right click lowers it to 0.
void ClickWeight(int track, int channel, int right);
int Save();  // "data\ogg\radio.rad", "Saved radio.rad"
int Undo();  // reads the file again
extern int Changed;
}  // namespace RadioEditor
