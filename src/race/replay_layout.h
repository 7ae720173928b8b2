// The layout body a single-player replay carries: the count of records, the
// race-length byte and a zero byte, then 8 bytes a record.
#pragma once

struct BinaryFile;

// Writes the layout in use. Until the layout files land the venue has no
// added objects, so the body is empty; the layout code's WriteLayout takes
// this place.
void WriteReplayLayout(BinaryFile& file, int raceLength);
// Reads a layout body; the records are passed over until the layout code's
// ReadLayoutObjects takes this place. 0 when the body ran past the end.
int ReadReplayLayout(BinaryFile& file, int version);
