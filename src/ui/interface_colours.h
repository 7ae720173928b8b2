// The interface colours of "interface_cfg.txt".
#pragma once

void LoadInterfaceColours();
void SaveInterfaceColours();
