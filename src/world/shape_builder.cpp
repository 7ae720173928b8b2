/*
 * Turns a series of profile rings into a mesh. Setup clears the builder and stores the first ring,
 * each Generate call joins a new ring to the last one, Generate with null closes the turn, and
 * EmitDrawable copies the result into a new shape that the caller owns. Points are repeated for
 * each section, so neighbouring sections share no vertices and keep their own normals and texture
 * coordinates.
 */
#include "world/shape_builder.h"

#include <cmath>

#include "world/duplicator.h"
#include "world/light_vertex.h"
#include "world/polygon_shape.h"
#include "world/track_materials.h"
#include "world/world.h"

ShapeBuilder TheShapeBuilder;

namespace {
int SectionPoints(const ShapeMapping& m) { return m.LastPoint - m.FirstPoint + 1; }
}  // namespace

void ShapeBuilder::Setup(const ShapeMapping* mappings, int mappingCount, int pointsPerRing, const FixedVec* ring,
                         const FixedVec* normals, float textureScale) {
  points_ = pointsPerRing < MaxRing ? pointsPerRing : MaxRing;
  // Sections outside the ring are dropped.
  mappingCount_ = 0;
  for (int i = 0; i < mappingCount && mappingCount_ < MaxSections; ++i)
    if (mappings[i].FirstPoint >= 0 && mappings[i].FirstPoint <= mappings[i].LastPoint && mappings[i].LastPoint < points_)
      source_[mappingCount_] = i, mappings_[mappingCount_++] = mappings[i];
  scale_ = std::isfinite(textureScale) && textureScale > 0 ? textureScale : 1.0f;
  vertexCount_ = faceCount_ = rings_ = refused_ = 0;
  firstRingStart_ = lastRingStart_ = 0;
  AddRing(ring, normals, 0);
}

// Vertices of one ring: each section's own run of points, so that sections
// keep their materials and normals.
void ShapeBuilder::AddRing(const FixedVec* ring, const FixedVec* normals, int ringIndex) {
  lastRingStart_ = vertexCount_;
  for (int s = 0; s < mappingCount_; ++s) {
    const ShapeMapping& m = mappings_[s];
    for (int p = m.FirstPoint; p <= m.LastPoint; ++p) {
      Vertex& v = vertices_[vertexCount_++];
      v.P = ring[p];
      const FixedVec& n = normals[source_[s]];
      v.N[0] = n.x / 65536.0f, v.N[1] = n.y / 65536.0f, v.N[2] = n.z / 65536.0f;
      v.U = (float)ringIndex * scale_;
      // V runs from 0 to 1 along the section, so four points get 0, 1/3, 2/3 and 1; a single point
      // divides by 1 instead of 0.
      v.V = (float)(p - m.FirstPoint) / (float)(SectionPoints(m) > 1 ? SectionPoints(m) - 1 : 1);
      v.Section = s;
    }
  }
  ++rings_;
}

void ShapeBuilder::Generate(const FixedVec* ring, const FixedVec* normals) {
  int perRing = 0, facesPerStep = 0;
  for (int s = 0; s < mappingCount_; ++s) {
    perRing += SectionPoints(mappings_[s]);
    facesPerStep += 2 * (SectionPoints(mappings_[s]) - 1);
  }
  // Both limits are tested before anything is stored, so a refused ring leaves no partial data.
  // The closing call adds no vertices and is tested for faces only.
  if ((ring && vertexCount_ + perRing > MaxVertices) || faceCount_ + facesPerStep > MaxFaces) {
    ++refused_;
    return;
  }
  // Must be saved first, as AddRing moves lastRingStart_ to the new ring.
  const int previous = lastRingStart_;
  int current;
  if (ring) {
    AddRing(ring, normals, rings_);
    current = lastRingStart_;
  } else {
    current = firstRingStart_;
  }
  int offset = 0;
  for (int s = 0; s < mappingCount_; ++s) {
    const int n = SectionPoints(mappings_[s]);
    for (int k = 0; k + 1 < n; ++k) {
      const int a = previous + offset + k, b = previous + offset + k + 1;
      const int c = current + offset + k, d = current + offset + k + 1;
      // Two triangles for each step along the section, so three points give four. For a profile
      // running upwards this corner order makes the computed face normals point outwards.
      faces_[faceCount_++] = Face{{a, c, b}, s};
      faces_[faceCount_++] = Face{{b, c, d}, s};
    }
    offset += n;
  }
}

static uint32_t Pack(const Colour4& c) { return 0xFF000000u | (uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B; }

PolygonShape* ShapeBuilder::EmitDrawable() {
  if (!faceCount_) return nullptr;
  const MaterialList* list = CurrentWorld ? &CurrentWorld->Materials : nullptr;
  PolygonShape* shape = new PolygonShape();
  // One part a section, merged by material.
  for (int s = 0; s < mappingCount_; ++s) {
    int vertices = 0, faces = 0;
    for (int i = 0; i < vertexCount_; ++i) vertices += vertices_[i].Section == s;
    for (int i = 0; i < faceCount_; ++i) faces += faces_[i].Section == s;
    // A section of a single point has vertices but no faces and gives no part.
    if (!faces) continue;
    const int mi = mappings_[s].MaterialIndex;
    const TrackMaterial* m = list && mi >= 0 && mi < list->Count ? &list->Items[mi] : nullptr;
    PolygonShape part;
    part.VertexCount = vertices;
    part.TriangleCount = faces;
    part.Vertices = new PolygonVertex[vertices]();
    part.Triangles = new PolygonTriangle[faces]();
    part.PartCount = 1;
    part.Parts = new PolygonPart[1]{PolygonPart{(uint8_t)(m && m->Blended ? 0x20 : 0), m ? m->Texture : nullptr,
                                                vertices, faces}};
    if (m && m->Blended) part.FirstAlphaPart = 0;
    part.AlphaTest = m ? m->AlphaTested : 0;
    const uint32_t colour = m ? Pack(m->LitColour) : 0xFFC0C0C0u;
    // Translates builder indices to the section's own array, with -1 for other sections' vertices.
    // No face meets a -1, since Generate takes its corners from one section.
    int* mapped = new int[vertexCount_];
    int at = 0;
    for (int i = 0; i < vertexCount_; ++i) {
      mapped[i] = -1;
      if (vertices_[i].Section != s) continue;
      PolygonVertex& v = part.Vertices[at];
      v.Position = vertices_[i].P;
      for (int k = 0; k < 3; ++k) v.Normal[k] = vertices_[i].N[k];
      v.Colour[0] = colour;
      v.Colour[1] = AmbientPart(colour, v.Normal);  // the rest is sunlight, which shadows take away
      v.U = vertices_[i].U;
      v.V = vertices_[i].V;
      mapped[i] = at++;
    }
    at = 0;
    for (int i = 0; i < faceCount_; ++i) {
      if (faces_[i].Section != s) continue;
      PolygonTriangle& t = part.Triangles[at++];
      for (int k = 0; k < 3; ++k) t.V[k] = mapped[faces_[i].V[k]];
      const FixedVec& a = vertices_[faces_[i].V[0]].P;
      const FixedVec& b = vertices_[faces_[i].V[1]].P;
      const FixedVec& c = vertices_[faces_[i].V[2]].P;
      // Doubles are used because products of 16.16 differences would overflow 32 bits.
      const double e1[3] = {(double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z};
      const double e2[3] = {(double)c.x - a.x, (double)c.y - a.y, (double)c.z - a.z};
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A degenerate face (the axis of a disc) keeps a zero normal.
      if (len > 0)
        t.Normal = FixedVec{(int32_t)std::lround(n[0] / len * 65536), (int32_t)std::lround(n[1] / len * 65536),
                            (int32_t)std::lround(n[2] / len * 65536)};
    }
    delete[] mapped;
    // Merge empties the part, so its destructor at the end of the pass finds nothing to free.
    shape->Merge(&part);
  }
  if (!shape->TriangleCount) {
    delete shape;
    return nullptr;
  }
  return shape;
}
