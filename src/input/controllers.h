// Game controllers: the attached controllers in flat tables (axes, button
// bytes), read once a frame, with a per-axis calibration range that is learnt
// from the user's movements and kept in "data\misc\cfg.clb".
#pragma once
#include <cstdint>

enum {
  CONTROLLER_LIMIT = 8,
  AXIS_RECORD_COUNT = 64,
  BUTTON_BYTE_COUNT = 384,
  AXIS_NONE = -1,
  AXIS_MOUSE_Y = -2,
  AXIS_MOUSE_X = -3,
  CALIBRATION_VERSION = 246
};

// One attached controller; the platform layer keeps the device itself at the same index.
struct Controller {
  char Name[64];
  uint8_t Type;    // 0 other, 1 first-person, 2 wheel, 3 flight, 4 joystick or pad
  uint8_t Pedals;  // 1 combined or unknown, 2 dual, 3 three pedals
  int FirstAxis;
  uint8_t AxisPresent[8];  // X, Y, Z, RX, RY, RZ, slider 0, slider 1
  int Hats;
  int ButtonOffset;
  int Lost;  // detached since it was opened: its buttons read released, its axes rest
};

struct AxisRecord {
  int16_t Slot;   // 0..7
  int16_t Value;  // -1000..1000
  int16_t Min, Max;
};

extern Controller Controllers[CONTROLLER_LIMIT];
extern AxisRecord AxisRecords[AXIS_RECORD_COUNT];
extern uint8_t ButtonBytes[BUTTON_BYTE_COUNT];
extern int ControllerCount, AxisRecordCount, ButtonByteCount, InputInitialised;
extern int CalibrationLock;  // "Calibration Lock": 1 when the ranges are fixed
extern int RemoveDeadzones;  // "Remove deadzones"

// 0 on success or the failing result.
unsigned InitDirectInput();
void StartControllers();
// The next StartControllers is a first one again and reads the controls file (tests).
void ForgetControllerStarts();
void ReleaseControllers();
void ClearControllerState();
// 0 or the failing result; reads every controller once.
unsigned ReadControllers();
// -1..1 and 0..1 of an axis index (0..63 the table, -2 mouse vertical,
// -3 mouse horizontal); 0 for an axis that does not read in this run.
float AxisCentred(int axis);
float AxisUnit(int axis);
// 1 when the axis index reads a value in this run: the mouse, or a
// registered axis of a controller that has not been lost.
int AxisLive(int axis);
// The button byte at index i; 0 outside the table or for a lost controller.
int ButtonByte(int i);
void ResetAxisCalibration();
// Writes "data\misc\cfg.clb" (making the folder); 1 on success.
int SaveCalibration();
// The shutdown save: leaves a file that was refused at start-up as it is.
void SaveCalibrationAtShutdown();
// The body of the calibration file, read whole before it is applied; 0 when cut short.
struct BinaryFile;
struct CalibrationRecord {
  int Lock;
  int16_t Range[AXIS_RECORD_COUNT][2];  // min, max
};
int ReadCalibration(BinaryFile* f, CalibrationRecord* out);
// 1 when the file was read; a missing or refused file leaves the table as it is.
int LoadCalibration();
void CentreAxisRange(int axis);
// "DI : <operation> - <result name>" as an error message line.
void LogInputError(const char* operation, unsigned result);
const char* InputResultName(unsigned result);
