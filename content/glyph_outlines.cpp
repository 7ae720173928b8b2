/*
 * Loads characters through FreeType, flattens their curves into contours in a box 7 units wide and
 * 9 high, and turns those contours into triangles and a small grey bitmap. OpenOutlineFont fixes
 * the scale that the loading functions use; MakeBuilderShape draws its shapes without a font.
 * Either kind of shape can go to TessellateShape and RasteriseGlyphBitmap. The face has a single
 * glyph slot that each load overwrites, so an outline is copied into a GlyphShape before the next
 * load.
 */
#include "glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

struct OutlineFont {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  double Scale = 1;  // box units per font unit
};

// Capitals span 2 to 8.2, which leaves 2 units below the baseline for descenders and 0.8 above for
// accents.
static const double kBaseline = 2, kCapHeight = 8.2, kBoxWidth = 7, kBoxHeight = 9;
static const double kHalfGap = 0.325;  // half the gap the drawing puts after every glyph

// Without points this gives 1e9, and Right gives -1e9, so callers test for empty contours first.
double GlyphShape::Left() const {
  double v = 1e9;
  for (const Contour& c : Contours)
    for (const BoxPoint& p : c) v = std::min(v, p.X);
  return v;
}
double GlyphShape::Right() const {
  double v = -1e9;
  for (const Contour& c : Contours)
    for (const BoxPoint& p : c) v = std::max(v, p.X);
  return v;
}
double GlyphShape::Top() const {
  double v = -1e9;
  for (const Contour& c : Contours)
    for (const BoxPoint& p : c) v = std::max(v, p.Y);
  return v;
}

// The caller owns the result and ends it with CloseOutlineFont, which also copes with the
// half-opened font of a failure here.
OutlineFont* OpenOutlineFont(const std::string& path) {
  OutlineFont* font = new OutlineFont;
  if (FT_Init_FreeType(&font->Library) || FT_New_Face(font->Library, path.c_str(), 0, &font->Face)) {
    fprintf(stderr, "kivora_content: cannot read the outline font %s\n", path.c_str());
    CloseOutlineFont(font);
    return nullptr;
  }
  FT_UInt h = FT_Get_Char_Index(font->Face, 'H');
  if (!h || FT_Load_Glyph(font->Face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
    CloseOutlineFont(font);
    return nullptr;
  }
  FT_BBox box;
  FT_Outline_Get_CBox(&font->Face->glyph->outline, &box);
  // The top of the H sets the scale for the whole font: at 1550 font units, 6.2 / 1550 makes 0.004
  // box units per font unit.
  font->Scale = (kCapHeight - kBaseline) / (double)box.yMax;
  return font;
}

// The face goes before its library, because FT_Done_FreeType also destroys the faces still open in
// it.
void CloseOutlineFont(OutlineFont* font) {
  if (!font) return;
  if (font->Face) FT_Done_Face(font->Face);
  if (font->Library) FT_Done_FreeType(font->Library);
  delete font;
}

bool FontHasCharacter(OutlineFont* font, uint32_t code) { return FT_Get_Char_Index(font->Face, code) != 0; }

// Flattening of the outline, in font units.
struct Flattener {
  std::vector<Contour> Contours;
  BoxPoint Pen;
  double Tolerance;  // largest distance of a chord from its curve, font units
  // Needs a contour begun by MoveTo. Pen is kept because FreeType hands the curve callbacks their
  // control and end points but not the start.
  void Add(double x, double y) {
    Contours.back().push_back({x, y});
    Pen = {x, y};
  }
};

static int MoveTo(const FT_Vector* to, void* user) {
  Flattener* f = (Flattener*)user;
  f->Contours.emplace_back();
  f->Add((double)to->x, (double)to->y);
  // Zero tells FT_Outline_Decompose to carry on; any other value would stop it with an error.
  return 0;
}
static int LineTo(const FT_Vector* to, void* user) {
  ((Flattener*)user)->Add((double)to->x, (double)to->y);
  return 0;
}
// Cutting a curve into n equal steps divides its distance from the chords by about n squared,
// hence the root: a deviation of 8 tolerances gives 2.83, so 3 pieces. The cap of 8 wins over the
// tolerance on very large curves.
static int SegmentsFor(double deviation, double tolerance) {
  int n = (int)std::ceil(std::sqrt(deviation / tolerance));
  return std::clamp(n, 1, 8);
}
static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  Flattener* f = (Flattener*)user;
  BoxPoint p0 = f->Pen;
  // A quarter of this second difference is the distance between the curve's midpoint and the
  // chord's, the farthest a conic strays from an even chord.
  double dx = p0.X - 2 * (double)c->x + (double)to->x, dy = p0.Y - 2 * (double)c->y + (double)to->y;
  int n = SegmentsFor(std::hypot(dx, dy) / 4, f->Tolerance);
  // Starts at 1 because the start point is already in the contour. It was copied to p0 because Add
  // moves Pen.
  for (int i = 1; i <= n; ++i) {
    double t = (double)i / n, u = 1 - t;
    f->Add(u * u * p0.X + 2 * u * t * (double)c->x + t * t * (double)to->x,
           u * u * p0.Y + 2 * u * t * (double)c->y + t * t * (double)to->y);
  }
  return 0;
}
static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  Flattener* f = (Flattener*)user;
  BoxPoint p0 = f->Pen;
  double d1 = std::hypot(p0.X - 2 * (double)c1->x + (double)c2->x, p0.Y - 2 * (double)c1->y + (double)c2->y);
  double d2 = std::hypot((double)c1->x - 2 * (double)c2->x + (double)to->x, (double)c1->y - 2 * (double)c2->y + (double)to->y);
  // The second derivative of a cubic is at most 6 times the larger difference, and a chord's error
  // at most an eighth of that: 6 / 8 = 0.75.
  int n = SegmentsFor(0.75 * std::max(d1, d2), f->Tolerance);
  for (int i = 1; i <= n; ++i) {
    double t = (double)i / n, u = 1 - t;
    f->Add(u * u * u * p0.X + 3 * u * u * t * (double)c1->x + 3 * u * t * t * (double)c2->x + t * t * t * (double)to->x,
           u * u * u * p0.Y + 3 * u * u * t * (double)c1->y + 3 * u * t * t * (double)c2->y + t * t * t * (double)to->y);
  }
  return 0;
}

// The outline of a character in box units, not yet placed across; its advance too.
static bool LoadRawShape(OutlineFont* font, uint32_t code, GlyphShape* shape, double* advance) {
  FT_UInt index = FT_Get_Char_Index(font->Face, code);
  if (!index || FT_Load_Glyph(font->Face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  FT_GlyphSlot slot = font->Face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  Flattener f;
  // 0.03 box units, turned into font units because the flattening runs before scaling.
  f.Tolerance = 0.03 / font->Scale;
  FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &f)) return false;
  shape->Contours.clear();
  for (Contour& c : f.Contours) {
    Contour out;
    for (const BoxPoint& p : c) {
      BoxPoint q{p.X * font->Scale, kBaseline + p.Y * font->Scale};
      // Repeated points would give edges of no length, so they are dropped.
      if (!out.empty() && std::fabs(out.back().X - q.X) < 1e-9 && std::fabs(out.back().Y - q.Y) < 1e-9) continue;
      out.push_back(q);
    }
    // Contours are closed implicitly, so an end point that returns to the start is removed.
    while (out.size() > 1 && std::fabs(out.back().X - out[0].X) < 1e-9 && std::fabs(out.back().Y - out[0].Y) < 1e-9)
      out.pop_back();
    // Fewer than three points enclose no area.
    if (out.size() >= 3) shape->Contours.push_back(out);
  }
  *advance = (double)slot->metrics.horiAdvance * font->Scale;
  return true;
}

// Moves stray points onto the edge and does not rescale, so whatever sticks out is flattened
// there.
static void ClampIntoBox(GlyphShape* shape) {
  for (Contour& c : shape->Contours)
    for (BoxPoint& p : c) {
      p.X = std::clamp(p.X, 0.0, kBoxWidth);
      p.Y = std::clamp(p.Y, 0.0, kBoxHeight);
    }
}

// The shift comes before the scale, which works from x = 0.
static void Shift(GlyphShape* shape, double dx, double scale) {
  for (Contour& c : shape->Contours)
    for (BoxPoint& p : c) p.X = (p.X + dx) * scale;
}

bool LoadCharacterShape(OutlineFont* font, uint32_t code, GlyphShape* shape) {
  double advance = 0;
  if (!LoadRawShape(font, code, shape, &advance)) return false;
  if (shape->Contours.empty()) {
    // A blank such as the space has only its advance to give a width.
    shape->Width = std::max(1.0, advance - 2 * kHalfGap);
    return true;
  }
  double left = shape->Left(), right = shape->Right();
  // The drawing adds a gap of 0.65 after each glyph, so half of it comes off each side's own
  // margin, but never below zero. With left 0.5, right 4.5 and advance 5.1 the margins become
  // 0.175 and 0.275 and the width 4.45, which with the gap is 5.1 again.
  double keepLeft = std::max(0.0, left - kHalfGap), keepRight = std::max(0.0, advance - right - kHalfGap);
  double width = right - left + keepLeft + keepRight;
  // Too wide a glyph is narrowed across only, its height kept: a width of 8.75 is scaled by 0.8.
  double squeeze = width > kBoxWidth ? kBoxWidth / width : 1;
  Shift(shape, keepLeft - left, squeeze);
  shape->Width = std::min(width, kBoxWidth);
  ClampIntoBox(shape);
  return true;
}

bool LoadAccentShape(OutlineFont* font, uint32_t code, double centreX, GlyphShape* shape) {
  double advance = 0;
  if (!LoadRawShape(font, code, shape, &advance) || shape->Contours.empty()) return false;
  // The accent keeps the height the font gives it; only its middle is moved to centreX, and it is
  // not squeezed.
  Shift(shape, centreX - (shape->Left() + shape->Right()) / 2, 1);
  ClampIntoBox(shape);
  shape->Width = std::max(1.0, shape->Right());
  return true;
}

static Contour Polygon(std::initializer_list<BoxPoint> points) { return Contour(points); }

// A hole runs clockwise and a solid anticlockwise, so inside both the windings cancel to zero and
// the non-zero rule leaves the area empty.
static Contour Rectangle(double x0, double y0, double x1, double y1, bool hole) {
  if (hole) return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

bool MakeBuilderShape(const std::string& name, GlyphShape* shape) {
  shape->Contours.clear();
  if (name == "cursor") {
    shape->Contours.push_back(Rectangle(0.2, 0, 0.8, 9, false));
    shape->Width = 1;
  } else if (name == "missing") {
    shape->Contours.push_back(Rectangle(0.6, 2, 5.0, 8.2, false));
    shape->Contours.push_back(Rectangle(1.2, 2.6, 4.4, 7.6, true));
    shape->Width = 5.6;
  } else if (name == "arrow-left") {
    shape->Contours.push_back(Polygon({{0.6, 5.0}, {5.0, 2.4}, {5.0, 7.6}}));
    shape->Width = 5.6;
  } else if (name == "arrow-right") {
    shape->Contours.push_back(Polygon({{0.6, 2.4}, {5.0, 5.0}, {0.6, 7.6}}));
    shape->Width = 5.6;
  } else if (name == "arrow-up") {
    shape->Contours.push_back(Polygon({{0.6, 2.8}, {5.4, 2.8}, {3.0, 7.6}}));
    shape->Width = 6.0;
  } else if (name == "arrow-down") {
    shape->Contours.push_back(Polygon({{0.6, 7.2}, {3.0, 2.4}, {5.4, 7.2}}));
    shape->Width = 6.0;
  } else if (name == "bullet") {
    Contour disc;
    for (int i = 0; i < 16; ++i) {
      double a = 6.283185307179586 * i / 16;
      disc.push_back({2.4 + 1.6 * std::cos(a), 5.0 + 1.6 * std::sin(a)});
    }
    shape->Contours.push_back(disc);
    shape->Width = 4.8;
  } else if (name == "marker") {
    // An arrow head pointing up, centred in the box, for the track map.
    shape->Contours.push_back(Polygon({{3.5, 8.5}, {0.7, 0.5}, {3.5, 2.3}, {6.3, 0.5}}));
    shape->Width = 7;
  } else if (name == "tick") {
    shape->Contours.push_back(Polygon({{0.4, 4.8}, {2.7, 2.0}, {6.8, 7.1}, {5.9, 8.0}, {2.7, 4.2}, {1.5, 5.8}}));
    shape->Width = 7;
  } else {
    return false;
  }
  return true;
}

// The tessellator hands back point indices (plus one) as its vertex data.
struct TessellationState {
  GlyphMesh* Mesh;
  std::vector<int> Corners;
};

// Adding one keeps index 0 from turning into a null pointer.
static void* IndexData(int index) { return (void*)(intptr_t)(index + 1); }
static int DataIndex(void* data) { return (int)(intptr_t)data - 1; }

static void GLAPIENTRY TessBegin(GLenum, void*) {}
// Does nothing, but having an edge flag callback makes GLU send separate triangles instead of fans
// and strips. TessBegin can therefore ignore the primitive kind, and Corners fills in threes.
static void GLAPIENTRY TessEdgeFlag(GLboolean, void*) {}
static void GLAPIENTRY TessEnd(void*) {}
static void GLAPIENTRY TessVertex(void* vertex, void* user) { ((TessellationState*)user)->Corners.push_back(DataIndex(vertex)); }
// Called where edges cross or points coincide. The new point goes on the end of the mesh, so all
// contour points must be there before tessellation starts, or the indices would clash.
static void GLAPIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  GlyphMesh* mesh = ((TessellationState*)user)->Mesh;
  int index = (int)mesh->Points.size() / 2;
  mesh->Points.push_back((float)coords[0]);
  mesh->Points.push_back((float)coords[1]);
  *out = IndexData(index);
}

GlyphMesh TessellateShape(const GlyphShape& shape) {
  GlyphMesh mesh;
  std::vector<std::vector<GLdouble>> coords;
  // Points are stored in the order in which they are fed to the tessellator below, so the running
  // index matches their place in the mesh.
  for (const Contour& c : shape.Contours)
    for (const BoxPoint& p : c) {
      mesh.Points.push_back((float)p.X);
      mesh.Points.push_back((float)p.Y);
    }
  TessellationState state{&mesh, {}};
  GLUtesselator* tess = gluNewTess();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, (void(GLAPIENTRY*)())TessBegin);
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, (void(GLAPIENTRY*)())TessEdgeFlag);  // triangles only
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, (void(GLAPIENTRY*)())TessVertex);
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (void(GLAPIENTRY*)())TessCombine);
  gluTessCallback(tess, GLU_TESS_END_DATA, (void(GLAPIENTRY*)())TessEnd);
  gluTessBeginPolygon(tess, &state);
  int index = 0;
  for (const Contour& c : shape.Contours) {
    gluTessBeginContour(tess);
    for (const BoxPoint& p : c) {
      // When the outer vector grows, the inner ones are moved with their buffers, so pointers
      // already given to GLU stay valid.
      coords.push_back({p.X, p.Y, 0});
      gluTessVertex(tess, coords.back().data(), IndexData(index++));
    }
    gluTessEndContour(tess);
  }
  // The coordinates must stay where they are until the polygon ends.
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);

  for (size_t i = 0; i + 2 < state.Corners.size(); i += 3) {
    int a = state.Corners[i], b = state.Corners[i + 1], c = state.Corners[i + 2];
    const float* P = mesh.Points.data();
    double cross = ((double)P[b * 2] - P[a * 2]) * ((double)P[c * 2 + 1] - P[a * 2 + 1]) -
                   ((double)P[b * 2 + 1] - P[a * 2 + 1]) * ((double)P[c * 2] - P[a * 2]);
    // The cross product is twice the triangle's area; slivers with next to none are left out.
    if (std::fabs(cross) < 1e-6) continue;
    // The fill draws corners that turn anticlockwise with y up.
    if (cross < 0) std::swap(b, c);
    mesh.Triangles.insert(mesh.Triangles.end(), {a, b, c});
  }
  double right = shape.Contours.empty() ? 0 : shape.Right();
  // Adds a point that no triangle uses, so that the largest x equals the glyph's width for a
  // reader that measures the points. For a space it is the only point.
  if (shape.Width > right + 1e-6) {
    mesh.Points.push_back((float)shape.Width);
    mesh.Points.push_back((float)kBaseline);
  }
  return mesh;
}

void RasteriseGlyphBitmap(OutlineFont* font, const GlyphShape& shape, int gdiWidth, uint8_t bitmap[100]) {
  memset(bitmap, 0, 100);
  if (gdiWidth <= 0 || shape.Contours.empty()) return;
  int points = 0;
  for (const Contour& c : shape.Contours) points += (int)c.size();
  FT_Outline outline;
  if (FT_Outline_New(font->Library, points, (int)shape.Contours.size(), &outline)) return;
  int n = 0;
  for (size_t k = 0; k < shape.Contours.size(); ++k) {
    for (const BoxPoint& p : shape.Contours[k]) {
      // 9 columns to 7 units across, 11 rows to 9 units up; 26.6 fixed point.
      outline.points[n].x = (FT_Pos)std::lround(p.X * 9 / 7 * 64);
      outline.points[n].y = (FT_Pos)std::lround(p.Y * 11 / 9 * 64);
      outline.tags[n] = FT_CURVE_TAG_ON;
      ++n;
    }
    // FreeType wants the index of each contour's last point, not its length.
    outline.contours[k] = (short)(n - 1);
  }
  outline.flags &= ~FT_OUTLINE_EVEN_ODD_FILL;  // non-zero, as the triangles; the outline stays its owner
  uint8_t rows[11 * 9] = {};
  FT_Bitmap target;
  FT_Bitmap_Init(&target);
  target.rows = 11;
  target.width = (unsigned)gdiWidth;
  // Rows are packed without padding, and a positive pitch puts the top row first.
  target.pitch = gdiWidth;
  target.buffer = rows;
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(font->Library, &outline, &target);
  FT_Outline_Done(font->Library, &outline);
  // Width 5 fills 55 bytes; the rest stay zero from the memset. The width must not exceed 9, as
  // rows holds 99 bytes.
  memcpy(bitmap, rows, (size_t)(11 * gdiWidth));
}
