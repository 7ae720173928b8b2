#include "remote/telemetry_outputs.h"

void Movara::Close() {}
void Dialix::Close() {}
