// The map squares of the selected configuration and the ray tests through them.
#include <cstring>

#include "physics/rigid_body.h"
#include "race/game_session.h"
#include "world/surface_object.h"
#include "world/world.h"

// Ground heights and the start of the race timing belong to a running
// session; tests that step cars on a venue without one point this elsewhere.
static bool SessionRunning() { return TheSession != nullptr; }
bool (*HasGameSession)() = SessionRunning;

void World::FreeSquares() {
  delete[] squareStore_;
  squareStore_ = nullptr;
  delete[] squareBoxes_;
  squareBoxes_ = nullptr;
  for (CollisionCell& cell : CollisionGrid) cell = CollisionCell{};
}

void World::BuildMapSquares() {
  FreeSquares();
  for (int i = 0; i < ObjectCount; ++i)
    if (Objects[i]->GetType() == 9) static_cast<SurfaceObject*>(Objects[i])->Number = i;
  // Two passes: count, then fill one shared store, every square's solids
  // first and the radius objects after them all.
  int solids = 0, radii = 0;
  for (int pass = 0; pass < 2; ++pass) {
    int usedSolids = 0, usedRadii = solids;
    for (int row = 0; row < GridSize; ++row)
      for (int col = 0; col < GridSize; ++col) {
        CollisionCell& cell = CollisionGrid[row * GridSize + col];
        const int64_t x0 = GridOriginX + (int64_t)col * GridCellSize, x1 = x0 + GridCellSize;
        const int64_t y0 = GridOriginY + (int64_t)row * GridCellDepth, y1 = y0 + GridCellDepth;
        int solid = 0, radius = 0;
        for (int i = 0; i < ObjectCount; ++i) {
          WorldObject* o = Objects[i];
          if (!o->InConfig(ConfigIndex)) continue;
          if (o->IsSolid() && !(o->MaxX < x0 || o->MinX > x1 || o->MaxY < y0 || o->MinY > y1)) {
            if (pass == 1) {
              squareStore_[usedSolids + solid] = o;
              squareBoxes_[usedSolids + solid] = SquareBox{o->MinX, o->MaxX, o->MinY, o->MaxY};
            }
            ++solid;
          }
          const int64_t half = (int64_t)o->RadiusByte * 655;
          if (o->RadiusByte && !(o->X + half < x0 || o->X - half > x1 || o->Y + half < y0 || o->Y - half > y1)) {
            if (pass == 1) squareStore_[usedRadii + radius] = o;
            ++radius;
          }
        }
        if (pass == 1) {
          cell.SolidCount = (uint16_t)solid;
          cell.Solids = solid ? &squareStore_[usedSolids] : nullptr;
          cell.RadiusCount = (uint16_t)radius;
          cell.RadiusObjects = radius ? &squareStore_[usedRadii] : nullptr;
        }
        usedSolids += solid;
        usedRadii += radius;
      }
    if (pass == 0) {
      radii = usedRadii;  // counted from 0 in this pass
      solids = usedSolids;
      if (!solids && !radii) return;
      squareStore_ = new WorldObject*[solids + radii];
      squareBoxes_ = new SquareBox[solids ? solids : 1];
    }
  }
}

bool TraceTrackRay(const FixedVec& start, const FixedVec& vector, HitBlock& hit) {
  hit.TouchedSurface = nullptr;
  hit.Best = 0;
  hit.Spare = 0;
  const World* w = CurrentWorld;
  if (!w || start.x < w->GridOriginX || start.y < w->GridOriginY || start.x >= w->GridMaxX || start.y >= w->GridMaxY)
    return false;
  const int col = (int)(((int64_t)start.x - w->GridOriginX) / w->GridCellSize);
  const int row = (int)(((int64_t)start.y - w->GridOriginY) / w->GridCellDepth);
  if (col < 0 || row < 0 || col >= World::GridSize || row >= World::GridSize) return false;
  const CollisionCell& cell = w->CollisionGrid[row * World::GridSize + col];
  if (!cell.SolidCount) return false;
  // The boxes side by side: only the objects whose box holds the point are
  // reached through their pointers.
  const World::SquareBox* boxes = w->SquareBoxes(cell);
  for (int i = 0; i < cell.SolidCount; ++i) {
    const World::SquareBox& b = boxes[i];
    if (!(start.x > b.MinX && start.x < b.MaxX && start.y > b.MinY && start.y < b.MaxY)) continue;
    cell.Solids[i]->Collide(start, vector, hit, nullptr, nullptr, nullptr, nullptr);
  }
  return hit.TouchedSurface != nullptr;
}

int32_t GetGroundBelow(int32_t x, int32_t y, int32_t z, int fromTop) {
  if (!HasGameSession || !HasGameSession()) return 0;
  HitBlock hit{};
  const bool found = fromTop ? TraceTrackRay(FixedVec{x, y, 0}, FixedVec{0, 0, -50 * 65536}, hit)
                             : TraceTrackRay(FixedVec{x, y, z - 2 * 65536}, FixedVec{0, 0, -4 * 65536}, hit);
  return found ? hit.HitPosition.z : 0;
}
