// The race configuration file "data\misc\cfg.rac": the single-player race
// setup (rules bytes, track, configuration, direction, weather and players)
// kept between runs.
#pragma once

struct Race;
struct Screen;

// The file's logical path.
extern const char* const RaceConfigPath;

// Writes the race's setup and players (setups plain). The old file stays as
// it was unless every byte reached the disk. 1 on success.
int WriteRaceConfig(const Race* race, const char* path, Screen* screen);

// Reads a setup written for the loaded world and the current venue settings
// into the race. A failure is shown over the screen (nothing with no screen)
// as one line, "Race load : " and the reason or "Corrupted file", which is
// also copied into failure when given; what was read before it stays, and of
// the players only those read whole. 1 on success.
int ReadRaceConfig(Race* race, const char* path, Screen* screen, char* failure = nullptr,
                   int failureSize = 0);
