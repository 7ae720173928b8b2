// A surface (type 9): a patch of ground between a start strip (t = 0) and an
// end strip (t = 1). Its curves join a point of each strip, giving a lateral
// place and a height as cubics of t; its links name pairs of curves whose
// band is ground of one track material. Cars and rays find the ground here.
#pragma once
#include <cstdint>

#include "world/lit_object.h"

class StripObject;

struct SurfaceCurve {
  uint8_t Kind;  // 0 curved, 1 straight, 2 both ends group points
  uint8_t Byte;
  uint8_t Same;  // both ends are one point
  uint8_t Zero;
  int32_t StartPoint, EndPoint;
  double S[4], Z[4];  // fraction across the edges and metres, t^3 .. 1
  float StartSlope, EndSlope, StartAngle, EndAngle;
};

struct SurfaceLink {
  int32_t CurveA, CurveB;
  int16_t MaterialIndex;
  int16_t Active;
  int16_t Extra[2];
};

class SurfaceObject : public LitObject {
 public:
  enum { MaxCurves = 64 };
  explicit SurfaceObject(int schemes = 0) : LitObject(schemes) {}
  ~SurfaceObject() override;
  int ContainsPoint(int32_t x, int32_t y, int32_t tolerance) override;
  void Collide(const FixedVec& end, const FixedVec& spoke, HitBlock& hit, HitBlock* treadHit,
               int32_t* touchedObjectId, int32_t* objectTimer, int32_t* objectValue) override;
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 9; }
  void Prepare() override;
  int IsSolid() override { return Flags & 1; }

  int32_t Flags{};  // bit 0 solid, bit 1 the end strip copies the start strip
  int32_t StartDirection{1}, StartIndex{-1}, EndDirection{1}, EndIndex{-1};
  StripObject* Start{};
  StripObject* End{};
  float Values[2]{};
  int32_t CurveCount{}, LinkCount{};
  SurfaceCurve* Curves{};
  SurfaceLink* Links{};
  uint8_t Checkpoint{}, SecondByte{3};
  int16_t Short{};
  int32_t Word{};
  float Float{};
  int32_t Number{};  // index in the world's objects
  // Edges, metres: corners A (start) and B (end), extents U and V.
  double Ax{}, Ay{}, Bx{}, By{}, Ux{}, Uy{}, Vx{}, Vy{};
  double MeanEdge{};
  double InnerU{}, InnerV{};  // inward sign over length of each edge
  int Prepared{};
};
