// The layout body a single-player replay carries: the count of records, the
// race-length byte and a zero byte, then 8 bytes a record (as layout files).
#pragma once

struct BinaryFile;

// Writes the layout in use with the race's length.
void WriteReplayLayout(BinaryFile& file, int raceLength);
// Reads a layout body; with a world the replay's layout takes the place of
// the one laid out now. 0 when the body was damaged or ran past the end.
int ReadReplayLayout(BinaryFile& file, int version);
