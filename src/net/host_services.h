// Online services the frame starts and stops.
#pragma once

void FreeHostList();
void InitHostWindow();
void PaintHostWindow();
void UpdateHostWindow();
