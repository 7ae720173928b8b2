#include "screens/driver_names.h"

void LoadAINames() {}
void LoadFKeyMessages() {}

const char* DriverName(int) { return ""; }
