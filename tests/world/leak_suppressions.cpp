// The venue pictures draw through Mesa too: the same held libraries and
// suppressions as the graphics tests.
#include "graphics/leak_suppressions.cpp"
