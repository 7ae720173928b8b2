/*
 * Compares the bounding sphere of each lit object, widened by the reach, with the casters' centres
 * and sets bit c for a hit. Bits are only added here, never cleared.
 */
#include "world/shadow_receivers.h"

#include "world/lit_object.h"
#include "world/world.h"

void MarkShadowReceivers(World& world, const float (*centres)[3], int count, float reach) {
  if (count <= 0) return;
  // Shadowed has 32 bits, one a caster, so later casters are ignored.
  if (count > 32) count = 32;
  for (int i = 0; i < world.ObjectCount; ++i) {
    WorldObject* o = world.Objects[i];
    if (!o || !o->IsLit() || o->Radius <= 0) continue;
    LitObject* lit = static_cast<LitObject*>(o);
    const float r = (float)o->Radius / 65536.0f + reach;
    const float x = (float)o->CentreX / 65536.0f, y = (float)o->CentreY / 65536.0f, z = (float)o->CentreZ / 65536.0f;
    for (int c = 0; c < count; ++c) {
      const float dx = x - centres[c][0], dy = y - centres[c][1], dz = z - centres[c][2];
      if (dx * dx + dy * dy + dz * dz < r * r) lit->Shadowed |= (int32_t)(1u << c);
    }
  }
}
