// The custom in-car view (view 4) and the per-car adjustments of the plain
// in-car view (view 3): one set of values, current for one car, kept in
// "data\views\%s.cvw" named by the car's three-letter code.
#pragma once

struct CustomViewValues {
  char ViewName[4];          // the car code the values belong to; empty: none loaded
  int DrawMain;              // the own car: 0 none, 1 wheels, 2 body
  int DrawLook;              // the same while looking aside; -1 as draw main, never above it
  int ClocksMode;            // 0 off, 1 real, 2 virtual, 3 all
  int DriverAndWheel;        // 0 both shown, 1 driver off, 2 both off
  int MirrorMode;            // 0 off, 1 real, 2 virtual, 3 all
  int AccelerationShift;     // 1: acceleration moves the viewpoint
  float Offset[3];           // eye offsets x, y, z (m)
  float Pitch, Rotate;       // custom view angles (radians)
  float InCarPitch, InCarRotate;   // view 3 angles
  float MirrorOffset[2];     // lateral, vertical (m)
  float InCarMirrorOffset[2];
};
extern CustomViewValues CustomView;

// Every value to its default; the name is kept.
void ResetCustomViews();
int HasCustomView();
// Refuses a code of fewer than 3 characters (0); otherwise the first three
// become the view name and the values are the defaults or the file's. The
// values of the car loaded before are saved first when they were changed.
int LoadCustomViews(const char* carCode);
// Writes the file (version 4) when a name is set; 0 when it cannot be made.
int SaveCustomViews();
// Saves only when a value differs from what was loaded or saved last.
void SaveChangedCustomViews();
// The values held to their ranges (draw modes, offsets and angles, NaN).
void HoldCustomViewRanges(CustomViewValues* v);

struct BinaryFile;
// The file's body at its version into v (tests and the fuzzer).
void ReadCustomViewBody(BinaryFile& f, int version, CustomViewValues* v);
