/*
 * Keeps movable objects in a square grid of linked lists, one list per cell. GridInsert and
 * GridRemove both work out the cells from the body's present position and radius, so an object
 * must be removed before its body moves or its nodes stay behind in the old cells. Nodes come from
 * a fixed pool and return to a free list.
 */
#include "world/world.h"

#include "physics/rigid_body.h"

static int CellIndex(int64_t coordinate, int32_t origin, int32_t cellSize) {
  // Truncation goes towards zero, so a point less than one cell below the origin still gives 0:
  // -10 m with 64 m cells is 0, not -1.
  return (int)((coordinate - origin) / cellSize);  // truncated
}

int World::GetGridCells(int& colMin, int& colMax, int& rowMin, int& rowMax, int32_t x, int32_t y,
                        int32_t radius) const {
  colMin = CellIndex((int64_t)x - radius, GridOriginX, GridCellSize);
  colMax = CellIndex((int64_t)x + radius, GridOriginX, GridCellSize);
  rowMin = CellIndex((int64_t)y - radius, GridOriginY, GridCellDepth);
  rowMax = CellIndex((int64_t)y + radius, GridOriginY, GridCellDepth);
  if (colMax < 0 || rowMax < 0 || colMin >= GridSize || rowMin >= GridSize) return 0;
  auto clamp = [](int& v) { v = v < 0 ? 0 : (v >= GridSize ? GridSize - 1 : v); };
  clamp(colMin);
  clamp(colMax);
  clamp(rowMin);
  clamp(rowMax);
  return 1;
}

// The cells that the circle of the object's body covers.
static bool BodyCells(const World& world, const WorldObject* object, int& c0, int& c1, int& r0, int& r1) {
  const RigidBody* body = object->Body;
  return body && world.GetGridCells(c0, c1, r0, r1, body->Position.x, body->Position.y, FloatToFixed(body->Radius));
}

void World::GridInsert(WorldObject* object) {
  int c0, c1, r0, r1;
  if (!BodyCells(*this, object, c0, c1, r0, r1)) return;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      GridNode* node = freeNodes_;
      if (node) {
        freeNodes_ = node->Next;
      } else if (nodesUsed_ < MaxGridNodes) {
        node = &nodes_[nodesUsed_++];
      } else {
        return;  // the pool is full: the object stays out of the rest of the cells
      }
      GridNode*& head = MovableGrid[row * GridSize + col];
      *node = GridNode{head, object};
      head = node;
    }
  }
}

void World::GridRemove(WorldObject* object) {
  int c0, c1, r0, r1;
  if (!BodyCells(*this, object, c0, c1, r0, r1)) return;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      // link is the pointer that leads to the node, so the head and later nodes are unlinked
      // alike. After a removal it already leads to the next node and must not advance.
      for (GridNode** link = &MovableGrid[row * GridSize + col]; *link;) {
        GridNode* node = *link;
        if (node->Object == object) {
          *link = node->Next;
          // Next is reused for the free list, so the cell's list has to be joined up before this.
          node->Next = freeNodes_;
          freeNodes_ = node;
        } else {
          link = &node->Next;
        }
      }
    }
  }
}
