/*
 * Gives the shared settings the values they hold until other code sets them.
 */
#include "frame/config_shared_values.h"

int MaxTextureSize = 4096;
int DoubleColourMode = 1;
int MultiTextureMode = 1;
int CarDrawingFlag = 1;
int TextureLoadingFlag = 1;
int FrontEndOptionFlag = 0;
int ShadowTextureSize = 64;
float DetailDistanceFactor = 1.0f;
int MPSpeedupOverride = -1;
// 2 tan(30°), a field of view of 60 degrees.
float EditorFovFactor = 1.1547f;
