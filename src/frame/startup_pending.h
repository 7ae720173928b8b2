#pragma once
// Start-up calls whose subsystems are being completed; each moves to its own
// header as it lands.

void CheckGraphicsCaps();
