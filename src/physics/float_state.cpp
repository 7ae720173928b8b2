#include "physics/float_state.h"

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void SetDefaultFloatState() {
  fesetenv(FE_DFL_ENV);
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(0x1f80);  // masked exceptions, round to nearest, FTZ and DAZ off
#endif
}
