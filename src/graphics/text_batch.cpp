/*
 * Records text drawing calls instead of carrying them out: triangles go into one list with the
 * font page selected at the time, state changes and flushes into another as letters.
 */
#include "graphics/text_batch.h"

void RecordingTextBatch::SelectFontPage(int page) {
  Page = page;
  Events.push_back('P');
}

void RecordingTextBatch::AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) {
  Triangles.push_back({Page, {a, b, c}});
}

// Queued triangles stay in the list; only Reset empties it.
void RecordingTextBatch::Flush() { Events.push_back('F'); }
void RecordingTextBatch::SetAlphaBlending(int on) { Events.push_back(on ? 'A' : 'a'); }
void RecordingTextBatch::SetIdentityView(int on) { Events.push_back(on ? 'I' : 'i'); }

void RecordingTextBatch::Reset() {
  Triangles.clear();
  Events.clear();
  Page = -1;
}

RecordingTextBatch& RecordedScreenBatch() {
  // Constructed on first use, so the pointers initialised below have a live object.
  static RecordingTextBatch batch;
  return batch;
}
RecordingTextBatch& RecordedWorldBatch() {
  static RecordingTextBatch batch;
  return batch;
}

TextBatch* ScreenTextBatch = &RecordedScreenBatch();
TextBatch* WorldTextBatch = &RecordedWorldBatch();
