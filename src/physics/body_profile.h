// Revolved hulls: a 2-D profile turned about the vertical axis in six steps.
#pragma once
#include <cstdint>

struct ProfilePoint {
  float x;  // distance from the vertical axis, metres
  float y;  // height, metres
};

struct ProfileEdge {
  int32_t First, Second;  // point indexes
  uint16_t Used;          // nonzero: the edge is part of the hull
  uint16_t Spare;
  int32_t Spare2;
};

struct BodyProfile {
  enum { MaxPoints = 64, MaxEdges = 64 };
  int32_t PointCount;
  ProfilePoint Points[MaxPoints];
  int32_t EdgeCount;
  ProfileEdge Edges[MaxEdges];
};

// RigidBody::BuildFromModel returns ": OK" or the reason there is no
// physics; on failure the body's earlier contact points stay.
