#include "physics/friction_curves.h"

void BuildFrictionCurves() {}
