// "update_cfg.txt": the version for which the content was last updated and
// the update level reported to the master server. Only read here.
#pragma once

// 0..255; 1 when the file is missing or was written for another version.
extern int UpdateLevel;

void ReadUpdateConfig();
