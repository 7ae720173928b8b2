// The two shared materials of car lamps: the lit lamp (pre-lit, its vertex
// colours shown as they are) and the dark lamp (lit by the scene like paint).
#pragma once

struct Material;

Material* GetLampMaterial();
Material* GetDarkLampMaterial();
