// Knocked placed objects as drawn: the duplicator's shared drawable in model
// axes, moved to the body's transform.
#include <cmath>

#include "graphics/model_build.h"
#include "graphics/object_file.h"
#include "graphics/static_model.h"
#include "physics/rigid_body.h"
#include "world/placed_object.h"
#include "world/polygon_shape.h"

// Built at the first call and then shared by the duplicator's objects. A failed build leaves
// Drawable null, so the next call tries again.
int Duplicator::BuildMesh() {
  if (Drawable) return 1;
  const float scale = std::isfinite(Scale) && Scale > 0 ? Scale : 1.0f;
  FixedTransform t{};
  FixedMatrix rotation{};
  for (int i = 0; i < 3; ++i) rotation.m[i * 4] = 65536;
  t.Matrix = rotation;
  // The scale goes into the vertices here, while the normals get the unscaled rotation; the
  // entries at 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 3; ++i) t.Matrix.m[i * 4] = (int32_t)std::lround(65536.0 * scale);
  if (Kind == 1 && Shape) {
    Drawable = Shape->BuildPlacedMesh(t, Shape->Segments);
  } else if (Kind == 0 && Model) {
    PolygonShape* shape = new PolygonShape();
    ResolveModelMaterials(Model, 1, 0, 0, 0xffffffffu);
    if (BuildStaticModel(Model, shape, t, rotation, 0, 0) && shape->TriangleCount)
      Drawable = shape;
    else
      delete shape;
  }
  return Drawable != nullptr;
}

void PlacedObject::DrawMoving() {
  Duplicator* d = const_cast<Duplicator*>(GetDuplicator());
  if (!Body || !d || !d->BuildMesh()) return;
  FixedTransform t;
  // The body supplies rotation and position only, since the shared drawable already has the scale
  // in it.
  Body->Orientation.ToFixed(t.Matrix);
  t.Translation = Body->Position;
  d->Drawable->DrawAt(t);
}
