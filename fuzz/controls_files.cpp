// Fuzzes the three settings files of the controls by their magic: the
// controls file, the calibration file and the keyboard-steering file. A file
// that loads holds only values in range and saves back to the same settings;
// a file that is refused leaves the settings as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "fuzz_support.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"

// Each input starts with a magic that picks one of three checkers, and index 0, 1 or 2 here is the
// file that checker writes before it calls the loader. The checkers set global settings to known
// values before loading, because globals carry over from one input to the next. The controls and
// calibration checkers then save what was loaded, reset, load again and compare the bytes, so a
// value lost on the way out or back stops the run.
static const char* const kNames[] = {"data/misc/DEFAULT.con", "data/misc/cfg.clb", "data/misc/f.kbs"};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzProgramFolder("kivora_controls_fuzz", kNames, 0);
  // Exit handlers run in reverse order of registration, so this one empties the folder before the
  // handler registered by MakeFuzzProgramFolder removes it; rmdir fails on a folder that still
  // holds files.
  atexit([] {
    for (const char* n : kNames) unlink(NativePath(n).c_str());
    rmdir(NativePath("data/misc").c_str());
    rmdir(NativePath("data").c_str());
  });
  mkdir(NativePath("data").c_str(), 0755);
  mkdir(NativePath("data/misc").c_str(), 0755);
  return 0;
}

static void FuzzControls(const uint8_t* data, size_t size) {
  WriteFuzzInput(kNames[0], data, size);
  SetDefaultControls();
  WheelTurn = 270;
  ThrottleBrakeMode = ClutchKind = HandbrakeKind = 1;
  ControllerCount = 0;
  ControlsRecord before, after;
  CurrentControls(&before);
  LoadControls();
  CurrentControls(&after);
  FUZZ_CHECK(std::isfinite(after.WheelTurn) && after.WheelTurn >= 90 && after.WheelTurn <= 900);
  FUZZ_CHECK(after.ThrottleBrakeMode >= 0 && after.ThrottleBrakeMode <= 2);
  FUZZ_CHECK(after.ClutchKind == 0 || after.ClutchKind == 1);
  FUZZ_CHECK(after.HandbrakeKind == 0 || after.HandbrakeKind == 1);
  for (const AxisBinding& a : after.Axes) FUZZ_CHECK(a.Axis >= -3 && a.Axis <= 63 && (a.Invert == 0 || a.Invert == 1));
  // Held controls never read outside their tables, whatever the file says.
  for (int n = 0; n < CONTROL_COUNT; ++n) IsControlDown(n, 1);
  // The result of LoadControls is not used, so an unchanged record stands for a refused file; a
  // file holding exactly the starting values also ends here.
  if (memcmp(&before, &after, sizeof before) == 0) return;
  FUZZ_CHECK(SaveControls() == 1);
  SetDefaultControls();
  LoadControls();
  ControlsRecord again;
  CurrentControls(&again);
  FUZZ_CHECK(memcmp(&after, &again, sizeof again) == 0);
}

static void FuzzCalibration(const uint8_t* data, size_t size) {
  WriteFuzzInput(kNames[1], data, size);
  ResetAxisCalibration();
  CalibrationLock = 0;
  if (!LoadCalibration()) {
    FUZZ_CHECK(AxisRecords[0].Min == 1000 && CalibrationLock == 0);
    return;
  }
  FUZZ_CHECK(CalibrationLock == 0 || CalibrationLock == 1);
  for (int i = 0; i < AXIS_RECORD_COUNT; ++i) {
    const float c = AxisCentred(i), u = AxisUnit(i);
    FUZZ_CHECK(std::isfinite(c) && std::isfinite(u));
  }
  AxisRecord saved[AXIS_RECORD_COUNT];
  memcpy(saved, AxisRecords, sizeof saved);
  FUZZ_CHECK(SaveCalibration() == 1);
  // Without this reset the comparison below would pass on values still in memory, even if the
  // reload changed nothing.
  ResetAxisCalibration();
  FUZZ_CHECK(LoadCalibration() == 1);
  FUZZ_CHECK(memcmp(saved, AxisRecords, sizeof saved) == 0);
}

static void FuzzKeyboardSteering(const uint8_t* data, size_t size) {
  WriteFuzzInput(kNames[2], data, size);
  Config::ThrBrkRate = 4;
  Config::HalfReduceSpeedKB = 50;
  if (!LoadKeyboardSteering("f")) {
    FUZZ_CHECK(Config::ThrBrkRate == 4 && Config::HalfReduceSpeedKB == 50);
    return;
  }
  FUZZ_CHECK(Config::ThrBrkRate >= 2 && Config::ThrBrkRate <= 6);
  FUZZ_CHECK(Config::KBLimitMul >= 0.4f && Config::KBLimitMul <= 1.2f);
  FUZZ_CHECK(Config::HalfReduceSpeedKB >= 10 && Config::HalfReduceSpeedKB <= 200);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each magic is six bytes long, so the lower limit keeps the comparisons below inside the input.
  if (size < 6 || size > 4096) return 0;
  if (memcmp(data, "KVOCON", 6) == 0) FuzzControls(data, size);
  else if (memcmp(data, "ZNCALI", 6) == 0) FuzzCalibration(data, size);
  else if (memcmp(data, "KVOKBS", 6) == 0) FuzzKeyboardSteering(data, size);
  return 0;
}
