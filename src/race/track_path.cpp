/*
 * Loads the track path from a world file, works out its lap timing and measures positions against
 * it. ReadPath fills the nodes, start lists and light images, evens out the outer limits, and
 * empties the path through FreePath if the record is damaged. BuildPathTiming then walks the
 * nodes, letting each trace rays to the ground for checkpoints and surfaces, and derives the
 * finish, splits, distances and extent. ReversePath turns the nodes round in place but leaves the
 * timing as it was, so BuildPathTiming has to run after it.
 */
#include "race/track_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "physics/rigid_body.h"
#include "ui/message_lines.h"
#include "world/world.h"
#include "world/world_reading.h"

// Projects p on the segment, ignoring height. The fraction is not limited: below 0 is before node
// i, above 1 past the next. With direction (0, 1), a point 3 m along x gives a lateral of 3.
void TrackPath::Locate(int i, const FixedVec& p, float* fraction, float* lateral) const {
  const PathNode& a = Nodes[i];
  // The node after the last is the first, on an open path too.
  const PathNode& b = Nodes[i + 1 < NodeCount ? i + 1 : 0];
  // Widened to 64 bits before subtracting, so points far apart cannot overflow; the division turns
  // 16.16 into metres.
  double px = ((int64_t)p.x - a.Position.x) / 65536.0, py = ((int64_t)p.y - a.Position.y) / 65536.0;
  double sx = ((int64_t)b.Position.x - a.Position.x) / 65536.0, sy = ((int64_t)b.Position.y - a.Position.y) / 65536.0;
  double lengthSq = sx * sx + sy * sy;
  *fraction = lengthSq > 0.0 ? (float)((px * sx + py * sy) / lengthSq) : 0.0f;
  // The length in the plane is divided out, because a direction with a z part or an interpolated
  // one is not of unit length here.
  double dx = a.Direction.x, dy = a.Direction.y, dl = std::sqrt(dx * dx + dy * dy);
  *lateral = dl > 0.0 ? (float)((px * dy - py * dx) / dl) : 0.0f;
}


// Returns 0 on damage and leaves the clearing up to ReadPath. The version decides which fields
// exist, so the order of reads must follow the file exactly.
static int ReadNode(PathNode* node, BinaryFile& file, int version, int echo) {
  if (version > 171) {
    node->Flags = (uint8_t)file.ReadByte();
    for (int i = 0; i < 3; ++i) file.ReadByte();
  }
  node->Position.x = file.ReadInt();
  node->Position.y = file.ReadInt();
  node->Position.z = file.ReadInt();
  node->Direction.x = file.ReadFloat();
  node->Direction.y = file.ReadFloat();
  node->Direction.z = file.ReadFloat();
  node->LeftLimit = file.ReadFloat();
  node->RightLimit = file.ReadFloat();
  if (version > 171) {
    node->LeftOuter = file.ReadFloat();
    node->RightOuter = file.ReadFloat();
  } else {
    // Records up to version 171 hold no outer limits, so these start at the road edges.
    node->LeftOuter = node->LeftLimit;
    node->RightOuter = node->RightLimit;
  }
  if (echo) file.ReadBytes(node->Echo, 128);
  node->NodeId = -1;
  // Version 175 has the number in the file, but it is only stepped over and the id stays -1.
  if (version > 175) node->NodeId = file.ReadInt();
  else if (version == 175) file.ReadInt();
  for (int i = 0; i < 3; ++i) {
    // Puts the three points at -1, 0 and 1 m, a band of 2 m with no rubber yet.
    node->CrossPoints[i].Lateral = (float)(i - 1);
    node->CrossPoints[i].Darkness = 0.0f;
  }
  if (version > 246) {
    for (IndexList& list : node->DeltaLists)
      if (!list.Read(&file, version)) return 0;
  } else if (version >= 0) {
    // Up to version 246 only the first and third lists are stored; the middle one becomes a copy
    // of the first.
    if (!node->DeltaLists[0].Read(&file, version) || !node->DeltaLists[2].Read(&file, version)) return 0;
    node->DeltaLists[1].Assign(node->DeltaLists[0]);
  }
  return !file.PastEnd;
}

int ReadPath(TrackPath* path, BinaryFile& file, int version) {
  // Also sets the flags to 0, which is what a file up to version 235 keeps, as it stores none: no
  // echo and not closed.
  FreePath(path);
  if (version > 235) {
    path->Flags = file.ReadInt();
    for (uint8_t& b : path->FlagBytes) b = (uint8_t)file.ReadByte();
  }
  const int count = file.ReadInt();
  // Used to refuse a damaged count before memory is taken for it. A newer node with echo counts as
  // 48 + 128 = 176 bytes.
  const int nodeBytes = (version > 171 ? 48 : 36) + (path->Flags & TrackPath::HasEcho ? 128 : 0);
  if (!WorldCountFits(file, count, nodeBytes)) return FreePath(path), 0;
  path->Nodes = count ? new PathNode[count] : nullptr;
  path->NodeCount = count;
  for (int i = 0; i < count; ++i)
    if (!ReadNode(&path->Nodes[i], file, version, path->Flags & TrackPath::HasEcho)) return FreePath(path), 0;
  for (IndexList& list : path->StartLists)
    if (!list.Read(&file, version)) return FreePath(path), 0;
  const int grids = file.ReadInt();
  if (!WorldCountFits(file, grids, 8)) return FreePath(path), 0;
  path->LightImages = grids ? new PathLightImage[grids] : nullptr;
  path->LightImageCount = grids;
  for (int i = 0; i < grids; ++i) {
    PathLightImage& image = path->LightImages[i];
    // Dividing the limit by the columns avoids an overflow in the product: 4096 columns allow 4096
    // rows. A texel takes 4 + 8 = 12 bytes in the file.
    const int columns = file.ReadInt(), rows = file.ReadInt();
    if (columns < 0 || rows < 0 || (columns && rows > (1 << 24) / columns) ||
        !WorldCountFits(file, (int64_t)columns * rows, 12))
      return FreePath(path), 0;
    // Images not reached yet have null texel pointers, so FreePath can run after a failure at any
    // point of this loop.
    image.Width = columns;
    image.Rows = rows;
    const int n = columns * rows;
    if (n) {
      image.Texels4 = new uint8_t[(size_t)n * 4];
      image.Texels8 = new uint8_t[(size_t)n * 8];
      file.ReadBlock(image.Texels4, n * 4);
      file.ReadBlock(image.Texels8, n * 8);
    }
  }
  if (file.PastEnd) return FreePath(path), 0;
  PostProcessPathNodes(path->Nodes, path->NodeCount, 0.8f);
  return 1;
}

// Deletes through the path's pointers, so they must be null or owned by the path. Calling it again
// is harmless, since they are null afterwards.
void FreePath(TrackPath* path) {
  delete[] path->Nodes;
  for (int i = 0; i < path->LightImageCount; ++i) {
    delete[] path->LightImages[i].Texels4;
    delete[] path->LightImages[i].Texels8;
  }
  delete[] path->LightImages;
  IndexList empty;
  for (IndexList& list : path->StartLists) list.Assign(empty);
  path->Nodes = nullptr;
  path->NodeCount = 0;
  path->LightImages = nullptr;
  path->LightImageCount = 0;
  path->Flags = 0;
  path->FinishNode = -1;
  path->SplitNodes[0] = path->SplitNodes[1] = path->SplitNodes[2] = -1;
  path->RoadFraction = 1.0f;
}

// Pulls limits inwards only. With a step of 0.8 and a node at -5, a neighbour at -8 moves to
// -5.799. Moved limits affect their own neighbours, so the passes repeat until one changes
// nothing.
void PostProcessPathNodes(PathNode* nodes, int count, float step) {
  if (count <= 0) return;
  for (int changed = 1; changed;) {
    changed = 0;
    // Runs from node 1 round to node 0; the remainder makes the first and last nodes neighbours.
    for (int k = 1; k <= count; ++k) {
      const PathNode& n = nodes[k % count];
      for (int j : {(k - 1) % count, (k + 1) % count}) {
        PathNode& m = nodes[j];
        if (m.LeftOuter < n.LeftOuter - step) {
          // The extra 0.001 puts the limit just inside the step, so rounding does not make the
          // next pass move it again.
          m.LeftOuter = n.LeftOuter - step + 0.001f;
          changed = 1;
        }
        if (m.RightOuter > n.RightOuter + step) {
          m.RightOuter = n.RightOuter + step - 0.001f;
          changed = 1;
        }
      }
    }
  }
}

void PathNode::UpdateCrossPoints(int* checkpoint, int* rubber) {
  // Either pointer may be null. Without a checkpoint pointer the first ray is not traced, and
  // rubber stays 1 unless the centre point below clears it.
  if (rubber) *rubber = 1;
  if (checkpoint) *checkpoint = 0;
  HitBlock hit{};
  FixedVec start{Position.x, Position.y, Position.z - 2 * 65536};
  if (checkpoint && TraceTrackRay(start, FixedVec{0, 0, -3 * 65536}, hit)) *checkpoint = hit.Spare;
  // A band wider than 2 m spreads the same rubber thinner.
  const float width = CrossPoints[2].Lateral - CrossPoints[0].Lateral;
  // A band of 4 m gives 0.5, so a darkness of 0.8 is drawn as 0.4.
  const float scale = width > 2.0f ? 2.0f / width : 1.0f;
  const float alpha = Config::RubberDark * 255.0f;
  // The side vector in 16.16, so multiplying by metres gives an offset directly: direction (0, 1)
  // and a lateral of 1.5 move the point 98304 along x.
  const int32_t sideX = RoundToInt(65536.0 * Direction.y), sideY = RoundToInt(-65536.0 * Direction.x);
  for (PathCrossPoint& p : CrossPoints) {
    // A learnt value that is not finite counts as zero, as it could not be converted to an
    // integer.
    const float lateral = std::isfinite(p.Lateral) ? p.Lateral : 0.0f;
    p.Point = FixedVec{WrapAdd(Position.x, RoundToInt((double)lateral * sideX)),
                       WrapAdd(Position.y, RoundToInt((double)lateral * sideY)), Position.z};
    const float dark = std::isfinite(p.Darkness) ? std::clamp(scale * p.Darkness, 0.0f, 1.0f) : 0.0f;
    // Black with the rubber in the alpha byte: a darkness of 0.5 with RubberDark 1 gives 127.5,
    // rounded to 128.
    p.Colour = (uint32_t)std::lround(dark * alpha) << 24;
  }
  if (!CurrentWorld) return;
  for (int i = 0; i < 3; ++i) {
    PathCrossPoint& p = CrossPoints[i];
    HitBlock ground{};
    const int hitGround = TraceTrackRay(FixedVec{p.Point.x, p.Point.y, p.Point.z - 4 * 65536},
                                        FixedVec{0, 0, -6 * 65536}, ground) && ground.TouchedSurface;
    if (!hitGround) {
      p.Colour = 0;
      // The centre point alone decides the node's surface kind and the rubber answer; the outer
      // two only lose their own colour.
      if (i == 1) {
        SurfaceKind = 0;
        if (rubber) *rubber = 0;
      }
      continue;
    }
    // 2048 in 16.16 is 1/32 m, which keeps the point slightly off the surface that was hit.
    p.Point.z = ground.HitPosition.z + 2048;
    const int kind = ground.TouchedSurface->Kind;
    if (i == 1) SurfaceKind = (uint8_t)kind;
    if (!SurfaceTakesRubber(kind)) {
      p.Colour = 0;
      if (i == 1 && rubber) *rubber = 0;
    }
  }
}

void BuildPathTiming(TrackPath* path) {
  // Without a world that has a path no rays are traced: the road fraction stays 1 and no finish or
  // split is found.
  const bool current = CurrentWorld && CurrentWorld->Path;
  path->RoadFraction = current ? 0.0f : 1.0f;
  path->FinishNode = -1;
  for (int32_t& s : path->SplitNodes) s = -1;
  if (path->NodeCount <= 0) {
    path->ExtentX = path->ExtentY = path->ExtentZ = 0;
    // Returns before the bounds are used, since with no nodes they would still hold their starting
    // extremes.
    path->ExtentRadius = 384 * 65536;
    return;
  }
  const int checkpoints = current ? CurrentWorld->CheckpointCount : 0;
  const int reversed = CurrentWorld ? CurrentWorld->Reversed : 0;
  int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  int last = 0;
  for (int i = 0; i < path->NodeCount; ++i) {
    PathNode& node = path->Nodes[i];
    if (current) {
      int number = 0, rubber = 0;
      node.UpdateCrossPoints(&number, &rubber);
      // Each node adds an equal share: 150 of 200 nodes taking rubber at their centre give 0.75.
      if (rubber) path->RoadFraction += 1.0f / (float)path->NodeCount;
      // Several nodes in a row may lie over one checkpoint; comparing with the previous node's
      // number takes the first of them.
      if (number != last && number > 0 && number <= 4) {
        if (number == 1) path->FinishNode = i;
        else {
          // Reversed, the splits are met in opposite order while 1 remains the finish: of three
          // checkpoints, 2 becomes 3 and 3 becomes 2.
          int slot = reversed ? checkpoints - number + 2 : number;
          if (slot >= 2 && slot <= 4) path->SplitNodes[slot - 2] = i;
        }
      }
      last = number;
    }
    minX = node.Position.x < minX ? node.Position.x : minX;
    maxX = node.Position.x > maxX ? node.Position.x : maxX;
    minY = node.Position.y < minY ? node.Position.y : minY;
    maxY = node.Position.y > maxY ? node.Position.y : maxY;
  }
  if (current && checkpoints > 0) {
    int missing = 0;
    for (int k = 1; k <= checkpoints && k <= 4; ++k) {
      const int node = k == 1 ? path->FinishNode : path->SplitNodes[k - 2];
      if (node < 0) {
        char text[64];
        snprintf(text, sizeof text, "Checkpoint %d path node not found", k);
        AddErrorMessage(text);
        missing = 1;
      }
    }
    if (missing) AddErrorMessage("Lap timing error");
  }
  // Distances count from the finish on a closed path, and from node 0 on an open one or when no
  // finish was found.
  const int start = path->FinishNode >= 0 && (path->Flags & TrackPath::Closed) ? path->FinishNode : 0;
  double distance = 0.0;
  for (int k = 0; k < path->NodeCount; ++k) {
    const int i = (start + k) % path->NodeCount;
    if (k > 0) {
      const PathNode& a = path->Nodes[(i + path->NodeCount - 1) % path->NodeCount];
      const PathNode& b = path->Nodes[i];
      const double dx = ((int64_t)b.Position.x - a.Position.x) / 65536.0, dy = ((int64_t)b.Position.y - a.Position.y) / 65536.0,
                   dz = ((int64_t)b.Position.z - a.Position.z) / 65536.0;
      distance += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    path->Nodes[i].Distance = (float)distance;
    if (!(path->Flags & TrackPath::Closed) && i == path->NodeCount - 1) break;
  }
  // Round a closed loop the finish node ends the lap: its distance is the
  // lap's length (the first node past it starts again from nothing).
  if ((path->Flags & TrackPath::Closed) && path->NodeCount > 1) {
    const PathNode& a = path->Nodes[(start + path->NodeCount - 1) % path->NodeCount];
    const PathNode& b = path->Nodes[start];
    const double dx = ((int64_t)b.Position.x - a.Position.x) / 65536.0, dy = ((int64_t)b.Position.y - a.Position.y) / 65536.0,
                 dz = ((int64_t)b.Position.z - a.Position.z) / 65536.0;
    // Replaces the 0 the loop gave this node. With four nodes 100 m apart the others hold 100, 200
    // and 300, and this one 400.
    path->Nodes[start].Distance = (float)(distance + std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  path->ExtentX = (int32_t)((minX + maxX) / 2);
  path->ExtentY = (int32_t)((minY + maxY) / 2);
  path->ExtentZ = 0;
  // Dividing by 131072 halves the size and turns it into metres. A box of 600 by 800 m gives 500,
  // plus 20 makes 520; anything under 384 is raised to 384.
  const double hx = (maxX - minX) / 131072.0, hy = (maxY - minY) / 131072.0;
  const double radius = std::round(std::sqrt(hx * hx + hy * hy)) + 20.0;
  path->ExtentRadius = (int32_t)((radius > 384.0 ? radius : 384.0) * 65536.0);
}

void ReversePath(TrackPath* path) {
  const int n = path->NodeCount;
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    PathNode& a = path->Nodes[i];
    PathNode& b = path->Nodes[j];
    // The delta lists go with their nodes: the records swap whole.
    unsigned char t[sizeof(PathNode)];
    std::memcpy(t, (void*)&a, sizeof t);
    std::memcpy((void*)&a, (void*)&b, sizeof t);
    std::memcpy((void*)&b, t, sizeof t);
  }
  for (int i = 0; i < n; ++i) {
    PathNode& node = path->Nodes[i];
    node.Direction = Vec3{-node.Direction.x, -node.Direction.y, -node.Direction.z};
    // All four are copied first, because each side becomes the negative of the other. Edges at -4
    // and 6 become -6 and 4, so left stays below right.
    const float l = node.LeftLimit, r = node.RightLimit, lo = node.LeftOuter, ro = node.RightOuter;
    node.LeftLimit = -r;
    node.RightLimit = -l;
    node.LeftOuter = -ro;
    node.RightOuter = -lo;
    node.LineOffset = -node.LineOffset;
    uint8_t echo[128];
    // Rows are taken from the far end and their halves exchanged: the new row 0 begins with bytes
    // 120 to 127, the right half of row 7.
    for (int row = 0; row < 8; ++row) {
      std::memcpy(echo + row * 16, node.Echo + (7 - row) * 16 + 8, 8);
      std::memcpy(echo + row * 16 + 8, node.Echo + (7 - row) * 16, 8);
    }
    std::memcpy(node.Echo, echo, 128);
    for (IndexList& list : node.DeltaLists) list.ReverseFlagBits();
  }
}
