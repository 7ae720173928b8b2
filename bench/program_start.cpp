// Process start to the entry screen, warm, in the release build: the program
// is started from a copy of its folder whose "autoexec" script ends it as the
// entry screen opens ("/exit"); the time is the whole process, shutdown
// included. Without a track ("Editor Options " 4) and with the default venue
// loading behind the intro. Needs a display for the program's window.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A copy of the program and its data in a folder of its own, made once.
fs::path folder;

const fs::path& ProgramCopy() {
  if (!folder.empty()) return folder;
  std::string pattern = (fs::temp_directory_path() / "kivora_start_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return folder;
  const fs::path game = KIVORA_GAME_DIR;
  std::error_code e;
  fs::copy(game / "data", fs::path(pattern) / "data", fs::copy_options::recursive, e);
  fs::copy_file(game / "kivora", fs::path(pattern) / "kivora", e);
  fs::create_directories(fs::path(pattern) / "data" / "script", e);
  std::ofstream(fs::path(pattern) / "data" / "script" / "autoexec.kvo") << "/exit\r\n";
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
  return folder;
}

// One run; the wall time in ms, or a negative value when it failed.
double RunOnce(const fs::path& folder) {
  pid_t pid = 0;
  const std::string program = (folder / "kivora").string();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  const auto t0 = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void StartToMenu(benchmark::State& state, const char* settings) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display for the program's window");
    return;
  }
  const fs::path& folder = ProgramCopy();
  if (folder.empty() || !fs::exists(folder / "kivora")) {
    state.SkipWithError("no program to start");
    return;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("KIVORA_NONINTERACTIVE", "1", 1);
  const std::string old = fs::current_path().string();
  fs::current_path(folder);
  std::ofstream(folder / "cfg.txt") << "KVO First Run 0\r\nStart Windowed 1\r\n" << settings;
  if (RunOnce(folder) < 0) {  // the first run warms the caches
    fs::current_path(old);
    state.SkipWithError("the program did not start and end cleanly");
    return;
  }
  for (auto _ : state) {
    std::ofstream(folder / "cfg.txt") << "KVO First Run 0\r\nStart Windowed 1\r\n" << settings;
    const double ms = RunOnce(folder);
    if (ms < 0) {
      state.SkipWithError("the program did not end cleanly");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  fs::current_path(old);
}

void BM_StartToMenuWithoutTrack(benchmark::State& state) { StartToMenu(state, "Editor Options 4\r\n"); }
void BM_StartToMenuLoadingTheVenue(benchmark::State& state) { StartToMenu(state, "Map Name Gravenmoor\r\n"); }
BENCHMARK(BM_StartToMenuWithoutTrack)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMenuLoadingTheVenue)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
