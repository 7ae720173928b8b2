// Turning the leak check off around a step whose system libraries keep
// blocks it cannot name (the program's start-up); nothing without ASan.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#else
inline void __lsan_disable() {}
inline void __lsan_enable() {}
#endif
