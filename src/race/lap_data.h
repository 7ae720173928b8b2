// Lap-data and car-information files for analysis in outside programs: one
// lap of a car step by step ("data\raf\<name>.raf", magic "KVORAF") and the
// car's geometry, engine, gearing and wheel set-up ("data\raf\<car>_info.bin",
// magic "KVO_CI"). Both little-endian through BinaryFile.
#pragma once

class Car;
struct Screen;

enum {
  RafVersion = 246,
  RafHeaderSize = 1024,
  RafFrameSize = 192,
  RafWheelBlockSize = 32,
  RafFirstWheelBlock = 64,
  CarInfoVersion = 1,
  CarInfoSize = 896,
};

// The answer of the "Name of next lap data file" prompt for the viewed car:
// a plain file name arms the output for the next finish-line crossing, an
// empty one turns it off; each with its message line.
void OnLapDataName(const char* name);
// Opens the "Name of next lap data file" prompt over the screen; its answer
// goes to OnLapDataName.
void AskLapDataName(Screen* parent);
// At the finish line with the output armed: creates the file and writes its
// header. 1 and RafState 2 on success, else 0 and RafState 0. The file
// appears under its name only when CloseRAF ends the lap.
int OpenRAF(Car* car);
// One frame from the car's current values (once a car progress step while
// recording).
void WriteRAFFrame(Car* car);
// Finishes and closes a recording file (the lap's count, validity and times
// go into its header); RafState 0. A car that was only armed is disarmed.
void CloseRAF(Car* car);
// The car's information file; 1 when written.
int WriteCarInfoFile(Car* car);
