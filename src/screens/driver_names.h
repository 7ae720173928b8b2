// Computer-driver names and function-key messages read at start-up.
#pragma once

void LoadAINames();
void LoadFKeyMessages();

// The name of computer driver `index` of the name list; empty until names are read.
const char* DriverName(int index);
