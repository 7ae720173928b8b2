// The mesh registry: meshes by case-insensitive name.
#include <strings.h>

#include <cstdio>
#include <set>

#include "graphics/meshes.h"

namespace {
struct ByName {
  // Names that differ only in case compare as equal, so the set holds one mesh for both.
  bool operator()(const Mesh* a, const Mesh* b) const { return strcasecmp(a->name, b->name) < 0; }
};
std::set<Mesh*, ByName>& Registry() {
  static std::set<Mesh*, ByName> registry;
  return registry;
}
}  // namespace

Mesh* FindMesh(const char* name) {
  Mesh key;
  key.keyOnly = 1;
  // Cut to 63 characters just as in GetMesh, so an overlong name still finds its mesh.
  snprintf(key.name, sizeof key.name, "%s", name ? name : "");
  auto it = Registry().find(&key);
  return it == Registry().end() ? nullptr : *it;
}

Mesh* GetMesh(const char* name) {
  Mesh* m = FindMesh(name);
  if (m) return m;
  m = new Mesh;
  snprintf(m->name, sizeof m->name, "%s", name ? name : "");
  Registry().insert(m);
  return m;
}

void UnregisterMesh(Mesh* mesh) {
  auto it = Registry().find(mesh);
  // Another mesh may be registered under an equal name, so the pointer must match too.
  if (it != Registry().end() && *it == mesh) Registry().erase(it);
}

void ReleaseMesh(Mesh* mesh) { delete mesh; }

// The loop relies on each deletion taking its mesh out of the registry.
void DeleteAllMeshes() {
  while (!Registry().empty()) delete *Registry().begin();
}

void ReleaseAllMeshes() { DeleteAllMeshes(); }

int MeshCount() { return (int)Registry().size(); }
