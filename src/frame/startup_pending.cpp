/*
 * Supplies CheckGraphicsCaps with an empty body, so calling it has no effect.
 */
#include "ui/message_lines.h"

void CheckGraphicsCaps() {}
