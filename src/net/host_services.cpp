#include "net/host_services.h"

void FreeHostList() {}
void InitHostWindow() {}
void PaintHostWindow() {}
void UpdateHostWindow() {}
