// Mesa's GL drivers keep some allocations until the process ends, and SDL
// unloads them when the window's GL library is released, before the leak
// check at exit runs. Held loaded, their frames keep the library's name in a
// leak report, so that tests/lsan_suppressions.txt can name them.
#pragma once

// Marks every GL driver library loaded so far never to be unloaded; returns
// how many it found.
int KeepGlDriversLoaded();
