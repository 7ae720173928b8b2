// Online services the frame starts and stops.
#pragma once

void LoadBans();
void FreeHostList();
void InitHostWindow();
void PaintHostWindow();
void UpdateHostWindow();
