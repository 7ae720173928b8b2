#include "ui/interface_colours.h"

void LoadInterfaceColours() {}
void SaveInterfaceColours() {}
