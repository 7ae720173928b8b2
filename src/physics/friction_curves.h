// The four tyre friction curves, built once at start-up.
#pragma once

void BuildFrictionCurves();
