// Runs the real program from a temporary program folder and checks how far
// start-up gets, its log lines and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "physics/car_tables.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

struct RunResult {
  int Status;
  std::string Log;
  std::string Output;
};

static RunResult RunProgramIn(const TempProgramFolder& folder, const std::string& args = "") {
  fs::copy_file(fs::path(KIVORA_GAME_DIR) / "kivora", fs::path(folder.Path()) / "kivora",
                fs::copy_options::overwrite_existing);
  std::string out = folder.Path() + "/out.txt";
  std::string cmd = "cd / && KIVORA_NONINTERACTIVE=1 SDL_VIDEODRIVER=dummy KIVORA_GPU=recording '" + folder.Path() + "/kivora' " + args +
                    " >'" + out + "' 2>&1";
  int raw = system(cmd.c_str());
  RunResult r;
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.Log = folder.Read("deb.log");
  r.Output = folder.Read("out.txt");
  return r;
}

static void WriteContent(const TempProgramFolder& folder) {
  folder.Write("data/skins/HEL_DEFAULT.jpg", "x");
  for (const CarTableEntry& car : CarTable) {
    folder.Write(std::string("data/skins/") + car.Code + "_DEFAULT.jpg", "x");
    folder.Write(std::string("data/engine/") + car.Code + "_default.eng", "x");
  }
}

TEST(StartUp, DataFolderNotWritable) {
  TempProgramFolder folder;
  folder.Write("data", "a file where the folder should be");
  RunResult r = RunProgramIn(folder);
  EXPECT_NE(r.Status, 0);
  EXPECT_NE(r.Output.find("Could not write to data folder"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("Is KVO correctly installed on a hard drive?"), std::string::npos);
  EXPECT_EQ(r.Log, "KVO : 0.5V2\ntimer resolution 1 ms\nread config\nget command line\n");
}

TEST(StartUp, FirstMissingContentFileIsNamed) {
  TempProgramFolder folder;
  WriteContent(folder);
  fs::remove(fs::path(folder.Path()) / "data/engine/VNT_default.eng");
  RunResult r = RunProgramIn(folder);
  EXPECT_NE(r.Status, 0);
  EXPECT_NE(r.Log.find("Could not open file : data\\engine\\VNT_default.eng\n"), std::string::npos) << r.Log;
  EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "data/file.fl"));
}

TEST(StartUp, StopsAtTheFontWithTheStepsInOrder) {
  TempProgramFolder folder;
  WriteContent(folder);
  RunResult r = RunProgramIn(folder);
  EXPECT_NE(r.Status, 0);
  EXPECT_EQ(r.Log,
            "KVO : 0.5V2\ntimer resolution 1 ms\nread config\nget command line\npreinit d3d\n"
            "number of adapters : 1\nadapter 0 - valid modes : 48\n"
            "init controllers\nload bans\nload font\nCould not load font\n");
  for (const char* sub : {"drv", "spr", "mpr", "knw", "raf", "layout", "skins_x", "views", "shots"})
    EXPECT_TRUE(fs::is_directory(fs::path(folder.Path()) / "data" / sub)) << sub;
}

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

// A copy of the program with the generated data in its own folder, started
// with a clean environment and stopped with SIGTERM.
class RunningProgram {
 public:
  // args: the command line's words after the program's name.
  bool Start(const TempProgramFolder& folder, std::vector<std::string> args = {}) {
    fs::path data = fs::path(KIVORA_GAME_DIR) / "data";
    if (!fs::exists(data / "veh")) return false;
    // A second run in the same folder keeps what the first one wrote.
    fs::copy(data, fs::path(folder.Path()) / "data", fs::copy_options::recursive | fs::copy_options::skip_existing);
    fs::copy_file(fs::path(KIVORA_GAME_DIR) / "kivora", fs::path(folder.Path()) / "kivora",
                  fs::copy_options::overwrite_existing);
    program_ = folder.Path() + "/kivora";
    // An earlier run's log would say "end of initialisation" before this copy
    // has removed it, and the stop would come before the copy can take it.
    fs::remove(fs::path(folder.Path()) / "deb.log");
    env_ = {"KIVORA_NONINTERACTIVE=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "KIVORA_GPU=recording",
            "KIVORA_SECRET_KEY_FILE=" + folder.Path() + "/secret.key"};
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("LSAN_OPTIONS=", 0) == 0 ||
          v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("HOME=", 0) == 0 || v.rfind("PATH=", 0) == 0)
        env_.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env_) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{program_.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    for (int i = 0; i < 300; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (folder.Read("deb.log").find("end of initialisation\n") != std::string::npos) return true;
    }
    return false;
  }
  // Runs a second copy from the same folder; its output and exit status.
  RunResult RunSecond(const TempProgramFolder& folder, const std::string& args) {
    std::string envs;
    for (const std::string& v : env_) envs += "'" + v + "' ";
    std::string cmd = "cd / && env -i " + envs + "'" + program_ + "' " + args + " >'" + folder.Path() +
                      "/second.txt' 2>&1";
    int raw = system(cmd.c_str());
    return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", folder.Read("second.txt")};
  }
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~RunningProgram() { Stop(); }

 private:
  std::string program_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
};

// With the generated data the program starts, runs its loop, and a SIGTERM
// gives the logged shutdown and a clean exit. Start-up shows no error line:
// a named log file also takes every message line (a remote-control port of
// 0, no remote control, is the start parameter that the log option needs).
TEST(StartUp, FullStartAndShutdownOnTerm) {
  TempProgramFolder folder;
  RunningProgram first;
  if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
  ASSERT_TRUE(first.Start(folder, {"/tessel=0/log=deb.log"})) << folder.Read("deb.log");
  // The sound starts once the intro has loaded the last venue.
  for (int i = 0; i < 300 && folder.Read("deb.log").find("init sound\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(first.Stop(), 0);
  std::string log = folder.Read("deb.log");
  for (const char* error : {"Can't open", "Could not"}) EXPECT_EQ(log.find(error), std::string::npos) << log;
  size_t at = log.find("end of initialisation\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.substr(at),
            "end of initialisation\ninit sound\nshutting down\nfree objects\nfree languages\nfree controllers\n"
            "clear light map\nclose sound\nfree humans\nfree font\nfree helmet\nfree host list\nkill graphics\n"
            "save calibrations\nsave controls\nsave config\nfree mouse\nEXIT\n");
  EXPECT_NE(folder.Read("cfg.txt").find("Version 0.5V2"), std::string::npos);
  EXPECT_NE(folder.Read("data/language/English.txt").size(), 0u);
}

// A second copy given a replay hands it to the running one, which answers
// that it is not in the entry screen; the replay is copied into its folder.
TEST(StartUp, ReplayHandedToTheRunningCopy) {
  TempProgramFolder folder;
  RunningProgram first;
  if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
  ASSERT_TRUE(first.Start(folder));
  folder.Write("incoming/lap.spr", std::string("KVOSPR") + std::string(10, '\1'));
  RunResult second = first.RunSecond(folder, "'" + folder.Path() + "/incoming/lap.spr'");
  EXPECT_NE(second.Output.find("KVO is not in the entry screen"), std::string::npos) << second.Output;
  EXPECT_EQ(folder.Read("data/spr/lap.spr"), folder.Read("incoming/lap.spr"));
  EXPECT_EQ(first.Stop(), 0);
}

// Without controllers the controls are kept in data\misc\DEFAULT.con and the
// calibration in cfg.clb (the folder made by the savers); the next run reads
// both back, and a file of a later version survives the shutdown unchanged.
TEST(StartUp, ControlsAndCalibrationAreSavedAndReadBack) {
  TempProgramFolder folder;
  if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
  {
    RunningProgram first;
    ASSERT_TRUE(first.Start(folder)) << folder.Read("deb.log");
    EXPECT_EQ(first.Stop(), 0);
  }
  std::string controls = folder.Read("data/misc/DEFAULT.con");
  const std::string calibration = folder.Read("data/misc/cfg.clb");
  ASSERT_EQ(controls.size(), 8u + 4 + 36 + 4 * 52 + 4 + 4 * 11);
  EXPECT_EQ(controls.substr(0, 8), std::string("KVOCON\0\1", 8));
  ASSERT_EQ(calibration.size(), 12u + 4 * 64);
  // Wheel turn 720 and Steer Left on 'A': what the next run reads, it saves again.
  const float turn = 720.0f;
  controls.replace(8, 4, (const char*)&turn, 4);
  controls[8 + 4 + 36 + 2] = 'A';
  folder.Write("data/misc/DEFAULT.con", controls);
  {
    RunningProgram second;
    ASSERT_TRUE(second.Start(folder));
    EXPECT_EQ(second.Stop(), 0);
  }
  EXPECT_EQ(folder.Read("data/misc/DEFAULT.con"), controls);
  EXPECT_EQ(folder.Read("data/misc/cfg.clb"), calibration);
  std::string later = controls;
  later[7] = 2;
  folder.Write("data/misc/DEFAULT.con", later);
  {
    RunningProgram third;
    ASSERT_TRUE(third.Start(folder));
    EXPECT_EQ(third.Stop(), 0);
  }
  EXPECT_EQ(folder.Read("data/misc/DEFAULT.con"), later);
}

// The profile named by "Ply Name " is read at start-up and saved with the
// configuration at shutdown, in the current version.
TEST(StartUp, ThePlayersProfileIsReadAtStartAndSavedAtTheEnd) {
  TempProgramFolder folder;
  if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
  {
    RunningProgram first;
    ASSERT_TRUE(first.Start(folder));
    EXPECT_EQ(first.Stop(), 0);
  }
  std::string config = folder.Read("cfg.txt");
  const size_t at = config.find("Ply Name \n");
  ASSERT_NE(at, std::string::npos) << config;
  config.replace(at, 10, "Ply Name Tester\n");
  folder.Write("cfg.txt", config);
  // A version 5 profile: driver figure 40, horn 3, helmet "RED_LID".
  std::string old = std::string("KVOPLY\0\5", 8) + std::string(4, '\0') + std::string("\x28\0\0\0", 4);
  old += std::string("\3", 1) + std::string(15, '\0') + std::string(256, '\0') + std::string(4, '\0');
  old += std::string("RED_LID") + std::string(9, '\0') + std::string(8, '\0') + std::string("\x13\0\0\0", 4);
  for (int i = 0; i < 19; ++i) old += std::string("\xff\xff\xff\xff", 4) + std::string("Mine") + std::string(12, '\0');
  folder.Write("data/misc/Tester.ply", old);
  {
    RunningProgram second;
    ASSERT_TRUE(second.Start(folder));
    EXPECT_EQ(second.Stop(), 0);
  }
  const std::string saved = folder.Read("data/misc/Tester.ply");
  ASSERT_EQ(saved.size(), 32u + 288u + 19u * 52u);
  EXPECT_EQ(saved[7], 6);
  EXPECT_EQ(saved[12], 40);
  EXPECT_EQ(saved[16], 3);
  EXPECT_EQ(saved.substr(32 + 260, 8), std::string("RED_LID\0", 8));
  EXPECT_EQ(saved.substr(32 + 288 + 4, 4), "Mine");
}
