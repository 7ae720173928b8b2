/*
 * Works out the sines, cosines and flat normals in double and rounds them to 16.16.
 */
#include "graphics/cone_tables.h"

#include <cmath>

int32_t ConeSin[8], ConeCos[8];
int32_t ConeFlatNormal[8][2];

void InitConeTables() {
  for (int i = 0; i < 8; ++i) {
    const double a = (i + 1) * 3.14159265358979323846 / 4.0;
    const double s = std::sin(a), c = std::cos(a);
    ConeSin[i] = (int32_t)std::lround(s * 65536.0);
    ConeCos[i] = (int32_t)std::lround(c * 65536.0);
    // For i = 0 the vector (0.354, 1.414) scales to (15895, 63579).
    const double fx = s / 2.0, fy = 2.0 * c, l = std::sqrt(fx * fx + fy * fy);
    ConeFlatNormal[i][0] = (int32_t)std::lround(fx / l * 65536.0);
    ConeFlatNormal[i][1] = (int32_t)std::lround(fy / l * 65536.0);
  }
}
