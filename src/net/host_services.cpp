/*
 * Defines the service hooks with empty bodies, so calling them does nothing.
 */
#include "net/host_services.h"

void LoadBans() {}
void FreeHostList() {}
void InitHostWindow() {}
void PaintHostWindow() {}
void UpdateHostWindow() {}
