#include "net/host_services.h"

void LoadBans() {}
void InitDownloadLocks() {}
void FreeHostList() {}
void InitHostWindow() {}
void PaintHostWindow() {}
void UpdateHostWindow() {}
