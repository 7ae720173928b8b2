// Online services the frame starts and stops.
#pragma once

void LoadBans();
void InitDownloadLocks();
void FreeHostList();
void InitHostWindow();
void PaintHostWindow();
void UpdateHostWindow();
