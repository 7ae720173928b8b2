// The helmet "data\hmn\helmet.zne".
#pragma once

void LoadHelmet();
void FreeHelmet();
