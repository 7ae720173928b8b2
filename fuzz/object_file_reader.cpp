// Fuzzes the object-file reader: any input is refused or read whole, and a
// tree that was read survives the editing passes (mirroring twice gives it
// back) and the hull, node and bounds builders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/model_build.h"
#include "graphics/model_mesh.h"
#include "fuzz_support.h"
#include "graphics/object_file.h"
#include "physics/rigid_body.h"

// Flattens a loaded object tree, children included, into a list of integers, so that the fuzz
// entry can compare the tree before and after the mirroring passes. The same tree then takes a
// dial texture and colours in place and goes to the collision, node and mesh builders. The entry
// owns the tree throughout and frees it last.
static void Snapshot(const EObject* o, std::vector<int32_t>& out) {
  out.push_back(o->Heading);
  out.push_back(o->Roll);
  out.push_back(o->Position.x);
  for (int i = 0; i < o->PointCount; ++i) out.push_back(o->Points[i].Position.x);
  for (int i = 0; i < o->TriangleCount; ++i)
    for (uint16_t r : o->Triangles[i].Refs) out.push_back(r);
  for (int i = 0; i < o->Mappings.Count; ++i) {
    const TextureMapping& m = o->Mappings.Items[i];
    out.insert(out.end(), {m.UA, m.UB, m.Rotation, m.FrontSurface, m.BackSurface, m.Marker});
  }
  for (int i = 0; i < o->ChildCount; ++i) Snapshot(&o->Children[i], out);
}

static void BuildMeshes(EObject* o) {
  for (int level = 0; level < o->LevelCount; ++level) {
    ModelMesh node;
    node.Reset();
    // Materials are resolved again before each mesh; over four levels level & 1 passes 0, 1, 0, 1.
    ResolveModelMaterials(o, 0, level & 1, 0, 0xffffffffu);
    BuildModelMesh(o, &node, nullptr, nullptr, level, 1, level, nullptr, nullptr, 0x10000, 0x10000, 0xffffffffu, 1);
    ObjectNode::PruneEmptyChildren(&node);
    ObjectNode::FreeTree(&node);
  }
}

// Bounds are computed only to run the code, and their results are dropped. Unlike BuildMeshes,
// this calls itself for each child.
static void BuildEverything(EObject* o) {
  FixedVec centre;
  int32_t radius;
  ComputeModelBounds(o, &centre, &radius);
  for (int level = 0; level < o->LevelCount; ++level) {
    ShapeNode node;
    node.Reset();
    BuildShapeNode(o, &node, level, level, nullptr, nullptr, nullptr, 0xffffffffu, 0x5555u);
    node.ComputeRadius();
    ObjectNode::FreeTree(&node);
  }
  for (int i = 0; i < o->ChildCount; ++i) BuildEverything(&o->Children[i]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EObject object;
  EObject::Clear(&object);
  if (!LoadModelImage(&object, data, (int)size, size & 1)) {
    static const EObject zero{};
    // The comparison is bytewise, so a refused load must leave the object all zero; this path
    // returns without EObject::Free.
    FUZZ_CHECK(memcmp(&object, &zero, sizeof object) == 0);  // nothing half-built
    return 0;
  }
  std::vector<int32_t> before, after;
  Snapshot(&object, before);
  // Each pass runs as a pair whose second run must undo the first.
  EObject::Mirror(&object);
  EObject::Mirror(&object);
  EObject::ApplyMirrorFlags(&object);
  EObject::ApplyMirrorFlags(&object);
  Snapshot(&object, after);
  FUZZ_CHECK(before == after);
  // The input's length picks the dial: 16 bytes give 16 % 7 = 2.
  EObject::SetDialTexture(&object, (int)(size % 7));
  ColourTable::Resolve(&object.Colours, 0);
  ColourTable::Resolve(&object.Colours, object.Colours.Rows - 1);
  RigidBody body;
  BuildCollisionShape(&object, &body, 1.0f, 0xffffffffu);
  BuildEverything(&object);
  BuildMeshes(&object);
  EObject::Free(&object);
  return 0;
}
