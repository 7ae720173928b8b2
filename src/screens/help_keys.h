// The sections of the help file that the program opens (help links of option
// rows, the first-start steps, the master-server report). Screens pass these
// names; the content builder writes a section for each from content/help/.
#pragma once

constexpr const char* HELP_AGREEMENT = "agreement";
constexpr const char* HELP_FIRST_TIPS = "first_tips";
constexpr const char* HELP_MASTER = "master_help";
constexpr const char* HELP_CON_WIND = "con_wind";

constexpr const char* HelpKeys[] = {HELP_AGREEMENT, HELP_FIRST_TIPS, HELP_MASTER, HELP_CON_WIND};
constexpr int HELP_KEY_COUNT = (int)(sizeof HelpKeys / sizeof HelpKeys[0]);
