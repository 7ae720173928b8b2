#include "net/host_services.h"

void InitDownloadLocks() {}
void FreeHostList() {}
void InitHostWindow() {}
void PaintHostWindow() {}
void UpdateHostWindow() {}
