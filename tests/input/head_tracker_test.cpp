// The head tracker over the stand-in client library built under
// tests/input/np_client: when it is tried, what refuses it, the data stream
// with a session, and the look its records give.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "input/head_tracker.h"
#include "test_support/temp_folder.h"

namespace {

const std::string kComplete = std::string(KIVORA_BINARY_DIR) + "/np_client/complete";
const std::string kPartial = std::string(KIVORA_BINARY_DIR) + "/np_client/partial";

// The test's own hold on the complete library: the program's load of the
// same file shares its state, so the script survives the program's unloads.
struct Script {
  void* Library = nullptr;
  void (*Reset)() = nullptr;
  void (*SetResult)(const char*, int) = nullptr;
  void (*SetData)(uint16_t, uint16_t, float, float) = nullptr;
  const char* (*Log)() = nullptr;
  void (*ClearLog)() = nullptr;
  int (*Profile)() = nullptr;
  int (*Mask)() = nullptr;

  Script() {
    Library = dlopen((kComplete + "/NPClient.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Library) return;
    Reset = (void (*)())dlsym(Library, "NPTest_Reset");
    SetResult = (void (*)(const char*, int))dlsym(Library, "NPTest_SetResult");
    SetData = (void (*)(uint16_t, uint16_t, float, float))dlsym(Library, "NPTest_SetData");
    Log = (const char* (*)())dlsym(Library, "NPTest_Log");
    ClearLog = (void (*)())dlsym(Library, "NPTest_ClearLog");
    Profile = (int (*)())dlsym(Library, "NPTest_Profile");
    Mask = (int (*)())dlsym(Library, "NPTest_Mask");
  }
  ~Script() {
    if (Library) dlclose(Library);
  }
  int Count(const char* entry) const {
    int n = 0;
    const std::string log = Log(), line = std::string(entry) + "\n";
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
};

class HeadTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(script_.Library, nullptr) << dlerror();
    script_.Reset();
    HeadTrackerState = 2;
    HeadTrackerSessionEnded();
    SetPath(kComplete);
  }
  void TearDown() override {
    TrackIRShutdown();
    HeadTrackerSessionEnded();
    Config::HeadTrackerPath[0] = 0;
  }
  static void SetPath(const std::string& path) {
    snprintf(Config::HeadTrackerPath, sizeof Config::HeadTrackerPath, "%s", path.c_str());
  }
  std::string DebugLog() const { return folder_.Read("deb.log"); }

  TempProgramFolder folder_;
  Script script_;
};

TEST_F(HeadTrackerTest, NoFolderOrATooLongOneIsNotAvailableAndNeverTriedAgain) {
  // A 300-character path that names the library's folder all the same.
  const std::string longPath = std::string(300 - kComplete.size(), '/') + kComplete;
  for (const std::string& path : {std::string(), longPath, std::string("/nonexistent/folder")}) {
    SCOPED_TRACE(path.size());
    HeadTrackerState = 2;
    SetPath(path);
    InitHeadTracker();
    EXPECT_EQ(HeadTrackerState, 1);
    EXPECT_STREQ(script_.Log(), "");
    // Not tried again, even once the setting is right.
    SetPath(kComplete);
    InitHeadTracker();
    EXPECT_EQ(HeadTrackerState, 1);
    EXPECT_STREQ(script_.Log(), "");
  }
  EXPECT_EQ(DebugLog().find("TrackIR"), std::string::npos);
}

TEST_F(HeadTrackerTest, ARefusedLibraryIsTriedAgainAtTheNextActivation) {
  // A library without an entry point is refused.
  SetPath(kPartial);
  InitHeadTracker();
  EXPECT_EQ(HeadTrackerState, 2);
  EXPECT_EQ(DebugLog(), "TrackIR not initialised\n");
  // The complete one at the next activation; the folder's '/' is optional.
  SetPath(kComplete + "/");
  InitHeadTracker();
  EXPECT_EQ(HeadTrackerState, 0);
  EXPECT_EQ(DebugLog(), "TrackIR not initialised\nTrackIR initialised\n");
  EXPECT_STREQ(script_.Log(),
               "NP_RegisterWindowHandle\nNP_QueryVersion\nNP_RequestData\nNP_RegisterProgramProfileID\n");
  EXPECT_EQ(script_.Mask(), 6);
  EXPECT_EQ(script_.Profile(), HEAD_TRACKER_PROFILE_ID);
  // Running: another activation does nothing.
  InitHeadTracker();
  EXPECT_EQ(script_.Count("NP_RegisterWindowHandle"), 1);
}

TEST_F(HeadTrackerTest, AnyRegistrationStepThatFailsRefusesTheLibrary) {
  for (const char* entry :
       {"NP_RegisterWindowHandle", "NP_QueryVersion", "NP_RequestData", "NP_RegisterProgramProfileID"}) {
    SCOPED_TRACE(entry);
    script_.Reset();
    script_.SetResult(entry, 1);
    HeadTrackerState = 2;
    InitHeadTracker();
    EXPECT_EQ(HeadTrackerState, 2);
    // The steps after it are not asked.
    const std::string log = script_.Log();
    EXPECT_EQ(log.substr(log.size() - strlen(entry) - 1), std::string(entry) + "\n");
    // Refused and unloaded: reading gives nothing and calls nothing.
    script_.ClearLog();
    HeadTrackerFrame frame;
    ReadHeadTracker(&frame);
    EXPECT_EQ(frame.Running, 0);
    EXPECT_STREQ(script_.Log(), "");
  }
}

TEST_F(HeadTrackerTest, TheDataStartsOnceWithASessionAndAFailedStartShutsDown) {
  InitHeadTracker();  // no session: no data yet
  ASSERT_EQ(HeadTrackerState, 0);
  EXPECT_EQ(script_.Count("NP_StartDataTransmission"), 0);
  HeadTrackerSessionCreated();
  EXPECT_EQ(script_.Count("NP_StartDataTransmission"), 1);
  // The tracker starting while a session exists starts the data at once.
  TrackIRShutdown();
  InitHeadTracker();
  EXPECT_EQ(HeadTrackerState, 0);
  EXPECT_EQ(script_.Count("NP_StartDataTransmission"), 2);
  // A refused start.
  TrackIRShutdown();
  script_.SetResult("NP_StartDataTransmission", 5);
  InitHeadTracker();
  EXPECT_EQ(HeadTrackerState, 2);
  EXPECT_NE(DebugLog().find("TrackIR initialised\nTrackIR : could not start\n"), std::string::npos);
  EXPECT_EQ(script_.Count("NP_StopDataTransmission"), 0);  // never stopped while running
}

TEST_F(HeadTrackerTest, RecordsTurnIntoTheLookUntilTheyGoStale) {
  InitHeadTracker();
  HeadTrackerSessionCreated();
  ASSERT_EQ(HeadTrackerState, 0);
  struct Case {
    const char* What;
    uint16_t Status, Signature;
    float Pitch, Yaw;
    int Frames;  // the same record this many frames
    int Tracked;
    float Heading, LookPitch;  // in units of pi
  } cases[] = {
      {"half yaw", 0, 1, 0, 8191.5f, 1, 1, 0.5f, 0},
      {"beyond full scale", 0, 2, 0, 20000, 1, 1, 1, 0},
      {"beyond to the right", 0, 3, 0, -40000, 1, 1, -1, 0},
      {"head down is clamped", 0, 4, 16383, 0, 1, 1, 0, -0.133f},
      {"head up is clamped", 0, 5, -16383, 0, 1, 1, 0, 0.5f},
      {"head up a little", 0, 6, -1638.3f, 0, 1, 1, 0, 0.1f},
      {"no valid data", 1, 7, 0, 8191.5f, 1, 0, 0, 0},
      {"a new frame again", 0, 8, 0, -8191.5f, 1, 1, -0.5f, 0},
      {"29 frames unchanged", 0, 8, 0, -8191.5f, 29, 1, -0.5f, 0},
      {"the 30th", 0, 8, 0, -8191.5f, 1, 0, 0, 0},
      {"a new signature", 0, 9, 0, 4095.75f, 1, 1, 0.25f, 0},
      // Damaged values are a frame without news: the look stays.
      {"not a number", 0, 10, NAN, INFINITY, 1, 1, 0.25f, 0},
      {"good again", 0, 11, 0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    script_.SetData(c.Status, c.Signature, c.Pitch, c.Yaw);
    HeadTrackerFrame frame;
    for (int i = 0; i < c.Frames; ++i) ReadHeadTracker(&frame);
    EXPECT_EQ(frame.Running, 1);
    float heading = 9, pitch = 9, roll = 9;
    ASSERT_EQ(HeadTrackerLook(frame, &heading, &pitch, &roll), c.Tracked);
    if (!c.Tracked) continue;
    EXPECT_NEAR(heading, c.Heading * Pi, 1e-5f);
    EXPECT_NEAR(pitch, c.LookPitch * Pi, 1e-5f);
    EXPECT_EQ(roll, 0.0f);
  }
}

TEST_F(HeadTrackerTest, AFailedReadAndTheShutdownUnload) {
  InitHeadTracker();
  HeadTrackerSessionCreated();
  script_.SetResult("NP_GetData", 3);
  HeadTrackerFrame frame;
  ReadHeadTracker(&frame);
  EXPECT_EQ(frame.Running, 0);
  EXPECT_EQ(HeadTrackerState, 2);
  EXPECT_NE(DebugLog().find("TrackIR : could not get data\n"), std::string::npos);
  EXPECT_EQ(script_.Count("NP_UnregisterWindowHandle"), 1);
  // Tried again at the next activation, then shut down.
  script_.SetResult("NP_GetData", 0);
  InitHeadTracker();
  ASSERT_EQ(HeadTrackerState, 0);
  TrackIRShutdown();
  EXPECT_EQ(HeadTrackerState, 2);
  EXPECT_EQ(script_.Count("NP_UnregisterWindowHandle"), 2);
  // Nothing is loaded: a second shutdown asks the library nothing.
  TrackIRShutdown();
  EXPECT_EQ(script_.Count("NP_UnregisterWindowHandle"), 2);
}

}  // namespace
