// The tyre's cross-section profile (points and edges in the plane of axial
// offset and radius) and the rim outline of a car's rim pattern that the near
// profile takes its rim face from.
#pragma once
#include <cstdint>

struct TyreProfilePoint {
  enum { Capacity = 64 };
  enum { Rim = 0, Bead = 1, Sidewall = 2, Tread = 3 };
  float X;        // axial offset, m
  float Z;        // radius, m
  float Normal[2];  // axial, radial
  float V;        // texture v
  uint32_t Colour;
  uint8_t Kind;
  uint8_t Zero;
  uint8_t Neighbours[2];
  float One;  // always 1.0
};

struct TyreProfileEdge {
  enum { Capacity = 32 };
  int32_t A, B;
  float Normal[2];
  float AxisCrossing;  // axial position where the edge's line meets the axis
  float Slope;
};

// The 2-D rim outline of a rim pattern (owned by the car's model). Outline
// points of kind 2 or 3 with key 0 stand for the rim's own corner points.
struct RimOutlinePoint {
  float X, Y;
  int32_t Kind;
  int32_t Key;
};
struct RimOutlineEdge {
  int32_t A, B;  // outline point indices
  int32_t Key;
  int32_t ColourRow;
};
struct RimPattern {
  enum { MaxPoints = 32, MaxEdges = 32, MaxRows = 8 };
  int32_t PointCount;
  int32_t EdgeCount;
  RimOutlinePoint Points[MaxPoints];
  RimOutlineEdge Edges[MaxEdges];
  uint32_t Colours[MaxRows];  // rim colour by row
};

// The colour of the tyre rubber in the profile (interface colour 3).
extern uint32_t TyreProfileColour;
