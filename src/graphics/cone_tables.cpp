#include "graphics/cone_tables.h"

void InitConeTables() {}
