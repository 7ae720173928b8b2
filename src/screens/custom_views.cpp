#include "screens/custom_views.h"

void ResetCustomViews() {}
