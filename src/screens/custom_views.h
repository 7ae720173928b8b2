// Custom views of the in-car displays.
#pragma once

// Resets the custom view values (before "cfg.txt" is read).
void ResetCustomViews();
