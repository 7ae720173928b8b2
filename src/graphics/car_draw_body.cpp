// The transparent parts of a car's body, drawn in the back-to-front pass
// after the rest of the scene, and the car's name tag above it.
#include "graphics/car_draw.h"
#include "graphics/fog.h"
#include "graphics/meshes.h"
#include "graphics/transforms.h"
#include "physics/car.h"
#include "ui/font.h"
#include "ui/text_draw.h"
#include "world/world.h"

void Car::DrawCarBody(int additive) {
  if (additive) SetDepthAlphaMode(1, 1, 1, 1);
  if (BodyElement != -1) {
    Mesh* alpha = CarAlphaMesh(*this);
    if (alpha && BodyElement >= 0 && BodyElement < alpha->elementCount) {
      SetWorldMatrix(&LightMatrix);
      Light.atlas = CurrentWorld ? CurrentWorld->CarLightMap : nullptr;
      Light.Apply();
      alpha->MarkPlain(BodyElement);
      alpha->Draw(&LightMatrix, &Light, 0);
    }
    BodyElement = -1;
  }
  if (NameTag[0]) {
    DrawText3D(NameTag, NameTagPosition[0], NameTagPosition[1], NameTagPosition[2], 0.3f, 0.45f, NameTagColour,
               NameTagMirrored, CurrentCodePageIndex);
    NameTag[0] = 0;
  }
  if (additive) SetDepthAlphaMode(0, 1, 1, 0);
}
