/*
 * Turns a 2-D profile into a hull of contact points and triangles. The edges are first checked and
 * counted, then storage is allocated for those counts, and last the points are placed step by step
 * round the axis and joined into faces. The face loop relies on the same point kinds as the count,
 * so the two must change together.
 */
#include "physics/body_profile.h"

#include <cmath>

#include "physics/rigid_body.h"
#include "physics/vec3_ops.h"

namespace {

// A hull face over three contact points with its normalised normal.
void SetFace(HullFace& face, ContactPoint* a, ContactPoint* b, ContactPoint* c) {
  face.Corners[0] = a;
  face.Corners[1] = b;
  face.Corners[2] = c;
  // The order of the corners, and so of an edge's two points, decides which way the normal points.
  const Vec3 n = Cross(b->Local - a->Local, c->Local - a->Local);
  const float len = Length(n);
  // A face without area keeps its zero normal, which avoids a division by zero.
  face.LocalNormal = len > 0.0f ? n * (1.0f / len) : n;
}

}  // namespace

const char* RigidBody::BuildFromModel(const BodyProfile& profile, RigidBody& body, float scale) {
  uint8_t kind[BodyProfile::MaxPoints] = {};
  int triangles = 0, usedEdges = 0;
  const int pointCount = profile.PointCount < BodyProfile::MaxPoints ? profile.PointCount : BodyProfile::MaxPoints;
  const int edgeCount = profile.EdgeCount < BodyProfile::MaxEdges ? profile.EdgeCount : BodyProfile::MaxEdges;
  for (int e = 0; e < edgeCount; ++e) {
    const ProfileEdge& edge = profile.Edges[e];
    if (!edge.Used) continue;
    if (edge.First < 0 || edge.First >= pointCount || edge.Second < 0 || edge.Second >= pointCount)
      return ": No Physics - Unusable surface found";
    const bool aAxis = profile.Points[edge.First].x == 0.0f, bAxis = profile.Points[edge.Second].x == 0.0f;
    // The kind is the number of contact points made: one on the axis, six for a ring. It is
    // assigned, not added, so a point shared by two edges counts once.
    kind[edge.First] = aAxis ? 1 : 6;
    kind[edge.Second] = bAxis ? 1 : 6;
    if (aAxis && bAxis) return ": No Physics - Unusable surface found";
    // An edge touching the axis sweeps a fan of 6 triangles, another one 6 quads of two. A capped
    // cylinder gives 6 + 12 + 6 = 24 triangles from 1 + 6 + 6 + 1 = 14 points.
    triangles += (aAxis || bAxis) ? 6 : 12;
    ++usedEdges;
  }
  if (triangles > 42) return ": No physics - More than 42 triangles";
  if (usedEdges == 0) return ": No physics - No triangles";
  int points = 0;
  for (int i = 0; i < pointCount; ++i) points += kind[i];
  if (points >= 25) return ": No physics - More than 24 points";

  body.AllocateContacts(points, triangles);
  // ring[k][i]: the contact point of profile point i at step k (step 6 is step 0).
  ContactPoint* ring[6][BodyProfile::MaxPoints] = {};
  int next = 0;
  for (int i = 0; i < pointCount; ++i) {
    if (!kind[i]) continue;
    ContactPoint* p = &body.Points[next++];
    p->Local = Vec3{0.0f, profile.Points[i].x * scale, profile.Points[i].y * scale};
    for (int k = 0; k < 6; ++k) ring[k][i] = p;  // points on the axis stay the same
  }
  for (int k = 1; k < 6; ++k) {
    const double a = (double)((float)k * TwoPi / 6.0f);
    const float s = (float)std::sin(a), c = (float)std::cos(a);
    for (int i = 0; i < pointCount; ++i) {
      if (kind[i] != 6) continue;
      ContactPoint* p = &body.Points[next++];
      const float x = profile.Points[i].x;
      p->Local = Vec3{-s * scale * x, c * scale * x, scale * profile.Points[i].y};
      ring[k][i] = p;
    }
  }
  int face = 0;
  for (int e = 0; e < edgeCount; ++e) {
    const ProfileEdge& edge = profile.Edges[e];
    if (!edge.Used) continue;
    const int a = edge.First, b = edge.Second;
    for (int k = 1; k <= 6; ++k) {
      ContactPoint** previous = ring[k - 1];
      ContactPoint** current = ring[k % 6];
      if (kind[a] == 1) {
        SetFace(body.Faces[face++], previous[a], previous[b], current[b]);
      } else if (kind[b] == 1) {
        SetFace(body.Faces[face++], previous[a], previous[b], current[a]);
      } else {
        SetFace(body.Faces[face++], previous[a], previous[b], current[a]);
        SetFace(body.Faces[face++], previous[b], current[b], current[a]);
      }
    }
  }
  return ": OK";
}
