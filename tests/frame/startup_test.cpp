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
