// Computer-driver names and function-key messages read at start-up.
#pragma once

void LoadAINames();
void LoadFKeyMessages();
