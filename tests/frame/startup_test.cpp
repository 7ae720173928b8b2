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

// With the generated data the program starts, runs its loop, and a SIGTERM
// gives the logged shutdown and a clean exit.
TEST(StartUp, FullStartAndShutdownOnTerm) {
  TempProgramFolder folder;
  fs::path data = fs::path(KIVORA_GAME_DIR) / "data";
  if (!fs::exists(data / "veh")) GTEST_SKIP() << "the generated data is not in " << data;
  fs::copy(data, fs::path(folder.Path()) / "data", fs::copy_options::recursive);
  fs::copy_file(fs::path(KIVORA_GAME_DIR) / "kivora", fs::path(folder.Path()) / "kivora");
  std::string program = folder.Path() + "/kivora";
  std::vector<std::string> env = {"KIVORA_NONINTERACTIVE=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                  "KIVORA_GPU=recording"};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("LSAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 ||
        v.rfind("HOME=", 0) == 0 || v.rfind("PATH=", 0) == 0)
      env.push_back(v);
  }
  env.push_back("KIVORA_SECRET_KEY_FILE=" + folder.Path() + "/secret.key");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  bool started = false;
  for (int i = 0; i < 300 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    started = folder.Read("deb.log").find("end of initialisation\n") != std::string::npos;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string log = folder.Read("deb.log");
  ASSERT_TRUE(started) << log;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  size_t at = log.find("end of initialisation\n");
  EXPECT_EQ(log.substr(at),
            "end of initialisation\nshutting down\nfree objects\nfree languages\nfree controllers\n"
            "clear light map\nclose sound\nfree humans\nfree font\nfree helmet\nfree host list\nkill graphics\n"
            "save calibrations\nsave controls\nsave config\nfree mouse\nEXIT\n");
  EXPECT_NE(folder.Read("cfg.txt").find("Version 0.5V2"), std::string::npos);
  EXPECT_NE(folder.Read("data/language/English.txt").size(), 0u);
}
