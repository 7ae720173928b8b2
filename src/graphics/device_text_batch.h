// Text batches that draw: glyph triangles into the device's screen batch (or
// its 3D batch for text placed in the world) with the font page materials.
#pragma once

// Points ScreenTextBatch and WorldTextBatch at the drawing batches.
void UseDeviceTextBatches();
// Back to the recording batches (no device).
void UseRecordedTextBatches();
