// The program's frames draw through Mesa here too: the same held libraries
// and suppressions as the graphics tests.
#include "graphics/leak_suppressions.cpp"
