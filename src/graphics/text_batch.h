// Where text goes to be drawn: glyph quads and 2D shapes queue triangles into
// the screen batch (2D, screen units) or the 3D batch (world positions).
//
// Until the draw batches take it over, the least form of each batch records
// what it is given, so that tests can look at it.
#pragma once
#include <cstdint>
#include <vector>

struct TextVertex {
  float X = 0, Y = 0, Z = 0;
  uint32_t Colour = 0;  // ARGB
  float U = 0, V = 0;
};

class TextBatch {
 public:
  virtual ~TextBatch() = default;
  // Binds the material of font page n (no texture when it has none), or of
  // no texture at all with -1.
  virtual void SelectFontPage(int page) = 0;
  virtual void AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) = 0;
  // Draws and empties what is queued.
  virtual void Flush() = 0;
  virtual void SetAlphaBlending(int on) = 0;
  // 3D only: the view transform to identity for text placed in view space,
  // or back to the shared camera-relative matrix.
  virtual void SetIdentityView(int on) = 0;
};

// A batch that keeps everything it is given.
class RecordingTextBatch : public TextBatch {
 public:
  struct Triangle {
    int Page;
    TextVertex V[3];
  };
  std::vector<Triangle> Triangles;  // queued and flushed alike
  std::vector<int> Events;          // 'P' page, 'F' flush, 'A'/'a' blending on/off, 'I'/'i' view
  int Page = -1;

  void SelectFontPage(int page) override;
  void AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) override;
  void Flush() override;
  void SetAlphaBlending(int on) override;
  void SetIdentityView(int on) override;
  void Reset();
};

extern TextBatch* ScreenTextBatch;
extern TextBatch* WorldTextBatch;
// The least form's own batches, which the two pointers start at.
RecordingTextBatch& RecordedScreenBatch();
RecordingTextBatch& RecordedWorldBatch();
