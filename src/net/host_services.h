// Online services the frame starts and stops.
#pragma once

void InitDownloadLocks();
void FreeHostList();
void InitHostWindow();
void PaintHostWindow();
void UpdateHostWindow();
