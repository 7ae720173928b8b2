// Drawing the element list: panels in the first pass, texts and glyphs in the
// second; and the per-frame interface drawing with the message lines.
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_helpers.h"
#include "graphics/d3d_device.h"
#include "graphics/fog.h"
#include "graphics/text_batch.h"
#include "graphics/textures.h"
#include "race/session_services.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/interface_colours.h"
#include "ui/message_area.h"
#include "ui/message_lines.h"
#include "ui/panels.h"
#include "ui/text_draw.h"
#include "ui/ui_elements.h"

// Draws the element list in two passes: panels are queued and flushed first, then texts and glyphs
// go on top. Both passes walk the same list and ask the same pressed test, so a panel and its text
// react together. The words Text, Value and Param1 to Param2 of an element mean something
// different for each kind: a pointer, an integer, the bits of a float or a flag. DrawInterface is
// the per-frame entry; it hands the drawing functions to the message area and puts the elements
// below or above the messages.
static const float kPi = 3.14159265f;
// Two pairs of alternating shades. A text line picks one entry through its negative Param1, the
// flag stripes use entries 0 and 1 or entries 2 and 3.
static const uint32_t kBoxColours[4] = {0xff505070, 0xff404050, 0xff705050, 0xff504040};
// Maps a stripe position to the bit shown there, so position 0 shows bit 8. It holds each of 0 to
// 18 once; a repeated number would hide another flag.
static const uint8_t kReorderedFlags[19] = {8, 0, 1, 5, 3, 4, 2, 6, 9, 10, 13, 12, 7, 11, 14, 18, 15, 16, 17};

// Labels get a translucent panel while a menu is drawn over the 3D scene; the
// backdrop stack does not report its top mode yet, so only the session's
// stage is asked.
static int MenuOverScene() { return 0 && SessionStage < 2; }

// The range test relies on the enum keeping the label kinds together between EK_LABEL and
// EK_ANGLE.
static int IsLabel(int kind) {
  return (kind >= EK_LABEL && kind <= EK_ANGLE) || kind == EK_INT_LABEL || kind == EK_TIME_LABEL;
}

// Kinds drawn with the standard button panel. Sliders and list bodies get it too, and PanelPass
// then lays the knob or thumb over it; kinds with a panel of their own are handled in the switch
// there.
static int HasButtonPanel(int kind) {
  switch (kind) {
    case EK_BUTTON: case EK_BUTTON_PARAM: case EK_TEXT_FIELD: case EK_PASSWORD_FIELD: case EK_CYCLE: case EK_TOGGLE:
    case EK_CHOICE: case EK_HELP: case EK_FLOAT_SLIDER: case EK_FLOAT_SLIDER_K: case EK_ANGLE_SLIDER:
    case EK_BYTE_SLIDER: case EK_SHORT_SLIDER: case EK_LIST_BODY: case EK_BYTE_UP: case EK_BYTE_DOWN:
    case EK_SHORT_UP: case EK_SHORT_DOWN: case EK_FLOAT_UP: case EK_FLOAT_DOWN: case EK_LIST_UP: case EK_LIST_DOWN:
    case EK_INT_DISPLAY: case EK_FLOAT_DISPLAY: case EK_TIME_BUTTON:
      return 1;
    default:
      return 0;
  }
}

static int Inside(const UIElement& e, float x, float y) { return x >= e.X0 && x <= e.X1 && y >= e.Y0 && y <= e.Y1; }

// The press must have started inside the element and the mouse must still be inside, the same
// condition that makes a release count as a click. Sliding off the element drops the pressed look,
// sliding back restores it.
static int LooksPressed(const UIElement& e, float mx, float my) {
  return ElementPress && e.Owner && Inside(e, ElementPressX, ElementPressY) && Inside(e, mx, my);
}

// The style hangs on the address of the colour, not its value: an element pointing to an equal
// copy of BigText still gets the ordinary button.
static void ButtonPanel(const UIElement& e, int pressed) {
  int big = e.Colour == &BigText;
  QueuePanel(big ? &BigCol : &ButtonCol, pressed, e.X0, e.Y0, e.X1, e.Y1, 0, big);
}

// Slider position of the value within the bar, 0..1.
static float SliderFraction(const UIElement& e) {
  // Text and Param1 are first read as floats. A byte bar has plain integers in them, and a byte
  // slider keeps its raw range in Extra2 and Extra3, so those two replace the range below.
  float min = WordFloat(e.Text), max = WordFloat(e.Param1), v = 0;
  if (!e.Value) return 0;
  switch (e.Kind) {
    case EK_BYTE_BAR:
      min = (float)e.Text, max = (float)e.Param1, v = *(uint8_t*)e.Value;
      break;
    case EK_BYTE_SLIDER:
      min = e.Extra2, max = e.Extra3, v = *(uint8_t*)e.Value;
      break;
    case EK_SHORT_SLIDER:
      if (e.Extra1) min = 0, max = 65534;
      v = *(uint16_t*)e.Value;
      break;
    default:
      v = *(float*)e.Value;
      break;
  }
  // An empty range gives 0 instead of a division by zero. A byte slider from 20 to 120 holding 45
  // gives 0.25. A value outside the range gives a result outside 0..1, which Knob has to limit.
  return max != min ? (v - min) / (max - min) : 0;
}

// The knob is 0.01 wide and its centre stays 0.01 away from both ends, so it never leaves the bar.
// On a bar from 0 to 0.5 a fraction of 0.25 puts the centre at 0.125 and the knob from 0.12 to
// 0.13.
static void Knob(const UIElement& e, int pressed) {
  float k = e.X0 + (e.X1 - e.X0) * SliderFraction(e);
  if (k < e.X0 + 0.01f) k = e.X0 + 0.01f;
  if (k > e.X1 - 0.01f) k = e.X1 - 0.01f;
  QueuePanel(&BigText, pressed, k - 0.005f, e.Y0 + 0.01f, k + 0.005f, e.Y1 - 0.01f, 3, 0);
}

// Text is the first visible row, Param1 the row after the last visible one and Param2 the number
// of rows. Rows 10 to 20 of 40 give a thumb from a quarter to half of the height; an empty list
// gets none.
static void ListThumb(const UIElement& e, int pressed) {
  int total = (int)e.Param2;
  if (total <= 0) return;
  float h = e.Y1 - e.Y0;
  float t0 = e.Y0 + (float)e.Text * h / (float)total, t1 = e.Y0 + (float)e.Param1 * h / (float)total;
  auto keep = [&](float t) { return t < e.Y0 + 0.01f ? e.Y0 + 0.01f : t > e.Y1 - 0.01f ? e.Y1 - 0.01f : t; };
  QueuePanel(&TextUnselected, pressed, e.X0 + 0.01f, keep(t0), e.X1 - 0.01f, keep(t1), 3, 0);
}

// Nineteen equal stripes in two alternating shades, starting with the second shade of the pair.
// TextPass divides the width the same way, so the ticks land on their stripes.
static void FlagStripes(const UIElement& e) {
  int pair = e.Param1 == -5 ? 2 : 0;
  float w = (e.X1 - e.X0) / 19;
  for (int i = 0; i < 19; ++i) {
    uint32_t c = kBoxColours[pair + ((i + 1) & 1)];
    QueueFilledRect(e.X0 + w * (float)i, e.Y0, e.X0 + w * (float)(i + 1), e.Y1, c);
  }
}

static void PanelPass(float mx, float my) {
  SetInterfaceBlending(1);
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    int pressed = LooksPressed(e, mx, my);
    int kind = e.Kind;
    if (HasButtonPanel(kind)) ButtonPanel(e, pressed);
    switch (kind) {
      case EK_CHECK: case EK_COLOURED_BUTTON: case EK_SWATCH:
        QueuePanel(e.Colour, pressed, e.X0, e.Y0, e.X1, e.Y1, 2, 0);
        break;
      case EK_TITLE:
        // A title without width gets no tab, but TextPass still writes its text from X0.
        if (e.X1 > e.X0) QueueTitleTab((const char*)e.Text, e.X0, e.Y0, e.X1, e.Y1, e.PageIndex);
        break;
      case EK_TEXT_LINE:
        // Param1 from -3 to -6 selects shade 0 to 3, so -4 takes entry 1. Values from 0 up are a
        // cursor position in the text pass and paint no box.
        if (e.Param1 <= -3 && e.Param1 >= -6) QueueFilledRect(e.X0, e.Y0, e.X1, e.Y1, kBoxColours[-3 - e.Param1]);
        break;
      case EK_BYTE_BAR: {
        // ButtonAlpha is shared by the panels, so the half-transparent value is set for this one
        // call and the old one put back.
        uint32_t kept = ButtonAlpha;
        ButtonAlpha = 128u << 24;
        QueuePanel(e.Colour, pressed, e.X0, e.Y0, e.X1, e.Y1, 0, 0);
        ButtonAlpha = kept;
        break;
      }
      case EK_COLOUR_RECT:
        // Value is the colour itself here, not a pointer to it.
        QueueFilledRect(e.X0, e.Y0, e.X1, e.Y1, (uint32_t)e.Value);
        break;
      case EK_FLAGS:
        FlagStripes(e);
        break;
      default:
        if (IsLabel(kind) && MenuOverScene() && e.X1 > e.X0) QueuePanel(&BigCol, 0, e.X0, e.Y0, e.X1, e.Y1, 0, 0);
        break;
    }
    // The comparison covers the slider kinds by their enum numbers. The knob is queued after the
    // panel so that it lies on top.
    if (kind >= EK_FLOAT_SLIDER && kind <= EK_SHORT_SLIDER) Knob(e, pressed);
    if (kind == EK_LIST_BODY) ListThumb(e, pressed);
  }
  // The panels have to be drawn before the text pass starts, or they could cover the texts.
  FlushPanelBatch();
}

// A null colour gives white. Pressed text is darkened by 24 per channel, stopping at 0: 200
// becomes 176, 10 becomes 0. The result is fully opaque.
static uint32_t TextArgb(const Colour4* colour, int pressed) {
  const Colour4& c = colour ? *colour : TextPalette.White;
  int d = pressed ? 24 : 0;
  return 0xFF000000u | (uint32_t)(c.R > d ? c.R - d : 0) << 16 | (uint32_t)(c.G > d ? c.G - d : 0) << 8 |
         (uint32_t)(c.B > d ? c.B - d : 0);
}

// Text size for one element: the character height and the nominal character width, half of it.
struct TextPlace {
  float H, W;
};

static TextPlace PlaceFor(const UIElement& e) {
  float height = e.Y1 - e.Y0;
  float h = height >= 0.099f ? 0.7f * height : 0.85f * height;
  if (IsLabel(e.Kind)) h = 0.85f * height;
  if (e.Kind == EK_TITLE) h = 0.6f * height;
  if (e.Kind == EK_COLOURED_BUTTON) h = 0.55f * height;
  return TextPlace{h, h / 2};
}

static void Centred(const UIElement& e, const char* text, uint32_t colour, int cursor, float margin) {
  TextPlace p = PlaceFor(e);
  float w = p.W, width = TextWidth(text, w, e.PageIndex);
  float room = e.X1 - e.X0 - margin;
  if (width > room && width > 0) {
    w *= room / width;
    width = room;
  }
  QueueText(text, (e.X0 + e.X1 - width) / 2, (e.Y0 + e.Y1 - p.H) / 2, w, p.H, colour, cursor, e.PageIndex);
}

// Unlike Centred this does not squeeze, so long text runs past the right edge.
static void FromLeft(const UIElement& e, const char* text, uint32_t colour, int cursor) {
  TextPlace p = PlaceFor(e);
  QueueText(text, e.X0 + 0.005f, (e.Y0 + e.Y1 - p.H) / 2, p.W, p.H, colour, cursor, e.PageIndex);
}

// The end of the text is fixed 0.005 inside the right edge, so a longer number grows to the left.
static void FromRight(const UIElement& e, const char* text, uint32_t colour) {
  TextPlace p = PlaceFor(e);
  float width = TextWidth(text, p.W, e.PageIndex);
  QueueText(text, e.X1 - 0.005f - width, (e.Y0 + e.Y1 - p.H) / 2, p.W, p.H, colour, -1, e.PageIndex);
}

// Glyph 0 and numbers outside the table draw nothing. The accent is laid over the glyph from the
// same left edge, moved up by 15% of the text height when raised is set.
static void CentredGlyph(const UIElement& e, int glyph, int accent, int raised, uint32_t colour) {
  if (glyph <= 0 || glyph >= GlyphCount) return;
  TextPlace p = PlaceFor(e);
  // Glyph widths are measured against 7 units: a glyph of width 7 fills the nominal character
  // width.
  float width = Glyphs[glyph].Width * p.W / 7;
  float x = (e.X0 + e.X1 - width) / 2, y = (e.Y0 + e.Y1 - p.H) / 2;
  Glyphs[glyph].QueueQuad(x, y, p.W, p.H, colour);
  if (accent > 0 && accent < GlyphCount) Glyphs[accent].QueueQuad(x, raised ? y - p.H * 0.15f : y, p.W, p.H, colour);
}

// The slot is the address of a text pointer, followed anew at each draw, so a changed pointer
// shows in the next frame. A null slot or null text reads as empty.
static const char* SlotText(intptr_t slot) {
  const char* const* s = (const char* const*)slot;
  return s && *s ? *s : "";
}

// Writes one dot per byte, at most 95 and the closing zero, so out needs 96 bytes. Keeping one dot
// per byte lets a cursor position in the real text also fit the dots.
static void Dots(char* out, const char* text) {
  int n = 0;
  for (const char* p = text ? text : ""; *p && n < 95; ++p) out[n++] = (char)0x95;
  out[n] = 0;
}

static void TextPass(float mx, float my) {
  char buffer[212];
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    int pressed = LooksPressed(e, mx, my);
    uint32_t colour = TextArgb(e.Colour, pressed);
    const char* text = (const char*)e.Text;
    int kind = e.Kind;
    if (MenuOverScene() && (IsLabel(kind) || kind == EK_TITLE) && e.X1 > e.X0 && e.Colour != &TitleGrey &&
        e.Param2 != 1)
      colour = TextArgb(&BigText, pressed);
    switch (kind) {
      case EK_BUTTON: case EK_BUTTON_PARAM: case EK_TEXT_FIELD:
        if (text) Centred(e, text, colour, -1, 0.02f);
        break;
      case EK_COLOURED_BUTTON:
        // The element's own colour already fills the panel, so the text is black.
        if (text) Centred(e, text, TextArgb(&TextPalette.Black, pressed), -1, 0.02f);
        break;
      case EK_CHECK: case EK_SWATCH:
        // Text is used as a flag here: nonzero shows the tick.
        if (e.Text) CentredGlyph(e, TickGlyph, 0, 0, colour);
        break;
      case EK_TITLE: {
        if (!text) break;
        TextPlace p = PlaceFor(e);
        // The slant is a shared setting, raised to an eighth of the text height for this title and
        // restored for the texts that follow.
        float kept = ItalicShear;
        ItalicShear = 0.125f * p.H;
        QueueText(text, e.X0 + 0.01f, (e.Y0 + e.Y1 - p.H) / 2, p.W, p.H, colour, -1, e.PageIndex);
        ItalicShear = kept;
        break;
      }
      case EK_PASSWORD_FIELD: case EK_HIDDEN_LINE:
        Dots(buffer, text);
        if (kind == EK_PASSWORD_FIELD) Centred(e, buffer, colour, -1, 0.02f);
        else Centred(e, buffer, colour, (int)e.Param1, 0.02f);
        break;
      case EK_LABEL: case EK_LABEL_CURSOR:
        if (text) FromLeft(e, text, colour, kind == EK_LABEL_CURSOR ? (int)e.Param1 : -1);
        break;
      case EK_LABEL_RIGHT:
        if (text) FromRight(e, text, colour);
        break;
      case EK_VALUE_RIGHT: case EK_VALUE: case EK_VALUE_THOUSANDTH: case EK_ANGLE: {
        if (!text) break;
        // The number sits in the Value word itself, and Text is its printf format. The format must
        // take one double, or two when Param2 is 2 for the kinds up to EK_VALUE, where Param1
        // supplies the second. Angles are stored in radians and shown in degrees.
        float v = WordFloat(e.Value);
        if (kind == EK_VALUE_THOUSANDTH) v *= 0.001f;
        if (kind == EK_ANGLE) v *= 180 / kPi;
        if (e.Param2 == 2 && kind <= EK_VALUE) snprintf(buffer, sizeof buffer, text, (double)v, (double)WordFloat(e.Param1));
        else snprintf(buffer, sizeof buffer, text, (double)v);
        if (kind == EK_VALUE_RIGHT) FromRight(e, buffer, colour);
        else FromLeft(e, buffer, colour, -1);
        break;
      }
      case EK_TEXT_LINE:
        if (text) Centred(e, text, colour, e.Param1 >= 0 ? (int)e.Param1 : -1, 0.02f);
        break;
      case EK_CYCLE: {
        int* v = (int*)e.Value;
        const char** const* table = (const char** const*)e.Text;
        // Param1 is the number of table entries; an index outside it shows no text rather than
        // reading past the table.
        if (v && table && *v >= 0 && *v < e.Param1) Centred(e, SlotText(PtrWord(table[*v])), colour, -1, 0.02f);
        break;
      }
      case EK_TOGGLE: {
        int* v = (int*)e.Value;
        const char** const* table = (const char** const*)e.Text;
        // Param1 is a bit mask: with mask 4 a value of 6 picks entry 1 and a value of 3 picks
        // entry 0.
        if (v && table) Centred(e, SlotText(PtrWord(table[(*v & e.Param1) ? 1 : 0])), colour, -1, 0.02f);
        break;
      }
      case EK_CHOICE:
        Centred(e, SlotText(e.Text), colour, -1, 0.02f);
        break;
      case EK_HELP:
        Centred(e, "?", colour, -1, 0.02f);
        break;
      case EK_BYTE_UP: case EK_SHORT_UP: case EK_FLOAT_UP: case EK_BYTE_DOWN: case EK_SHORT_DOWN: case EK_FLOAT_DOWN:
      case EK_LIST_UP: case EK_LIST_DOWN: {
        static const char up[2] = {(char)0x9B, 0}, down[2] = {(char)0x8B, 0}, lup[2] = {(char)0x8F, 0},
                          ldown[2] = {(char)0x90, 0};
        // Byte and short arrows are told apart by the lowest bit of the kind, odd meaning down, so
        // their enum numbers matter. The float arrows do not rely on this and are set by name on
        // the next line.
        const char* g = kind == EK_LIST_UP ? lup : kind == EK_LIST_DOWN ? ldown : (kind & 1) ? down : up;
        if (kind == EK_FLOAT_UP || kind == EK_FLOAT_DOWN) g = (kind == EK_FLOAT_UP) ? up : down;
        // The arrow characters are drawn from page 0 through a copy, whatever code page the
        // element's own text uses.
        UIElement latin = e;
        latin.PageIndex = 0;
        Centred(latin, g, colour, -1, 0.02f);
        break;
      }
      case EK_INT_DISPLAY: case EK_INT_LABEL:
        if (!text) break;
        snprintf(buffer, sizeof buffer, text, (int)e.Value);
        if (kind == EK_INT_DISPLAY) Centred(e, buffer, colour, -1, 0.02f);
        else FromLeft(e, buffer, colour, -1);
        break;
      case EK_FLOAT_DISPLAY:
        if (!text) break;
        snprintf(buffer, sizeof buffer, text, (double)WordFloat(e.Value));
        Centred(e, buffer, colour, -1, 0.02f);
        break;
      case EK_TIME_LABEL: case EK_TIME_BUTTON: {
        char time[LapTimeTextSize];
        FormatLapTime(time, text ? text : "", text && text[0] ? 1 : 0, (int)e.Value, 0);
        if (kind == EK_TIME_LABEL) FromLeft(e, time, colour, -1);
        else Centred(e, time, colour, -1, 0.02f);
        break;
      }
      case EK_VERTICAL: {
        if (!text) break;
        // Up to three characters stand below each other, each in a quarter of the height, with an
        // eighth left free above and below. A height of 0.4 gives rows from 0.05 to 0.15, 0.15 to
        // 0.25 and 0.25 to 0.35.
        float quarter = (e.Y1 - e.Y0) / 4;
        for (int k = 0; k < 3 && text[k]; ++k) {
          char one[2] = {text[k], 0};
          UIElement part = e;
          part.Y0 = e.Y0 + quarter * (float)k + quarter / 2;
          part.Y1 = part.Y0 + quarter;
          Centred(part, one, colour, -1, 0);
        }
        break;
      }
      case EK_FLAGS: {
        float w = (e.X1 - e.X0) / 19;
        for (int k = 0; k < 19; ++k) {
          int bit = e.Param2 == 2 ? kReorderedFlags[k] : k;
          // Text is the set of flags as bits. In the reordered layout bit 8 therefore puts its
          // tick on the first stripe.
          if (!((uintptr_t)e.Text & (1u << bit))) continue;
          UIElement stripe = e;
          stripe.X0 = e.X0 + w * (float)k;
          stripe.X1 = stripe.X0 + w;
          CentredGlyph(stripe, TickGlyph, 0, 0, colour);
        }
        break;
      }
      case EK_GLYPH:
        CentredGlyph(e, (int)e.Text, (int)e.Param1, (int)e.Param2, colour);
        break;
      default:
        break;
    }
  }
}

// CurrentFontPage at -1 stands for no text waiting in the batch. It is reset before the pass, so
// the flush is skipped when no text was queued, and again afterwards, so the next user of the
// batch starts from the same state.
void DrawElements() {
  if (!D3DDevice) return;
  float mx = MouseScreenX(TheMouseEvent.X), my = MouseScreenY(TheMouseEvent.Y);
  PanelPass(mx, my);
  ScreenTextBatch->SetAlphaBlending(1);
  CurrentFontPage = -1;
  TextPass(mx, my);
  if (CurrentFontPage != -1) ScreenTextBatch->Flush();
  CurrentFontPage = -1;
  ScreenTextBatch->SetAlphaBlending(0);
}

// The message area draws through the same batches as the elements.
static void MessageBlend(int on) { SetInterfaceBlending(on); }
static void MessageFlushText() {
  if (CurrentFontPage != -1) ScreenTextBatch->Flush();
  CurrentFontPage = -1;
}
static void MessageQueueText(const char* text, float x, float y, float w, float h, uint32_t argb, int cursor,
                             int codePage) {
  QueueText(text, x, y, w, h, argb, cursor, codePage);
}
// The message area passes its target as an untyped pointer, which must point to a GdiTarget.
static void MessageTextGdi(void* target, const char* text, int x, int y, const Colour4* colour, int maxWidth,
                           int cursor, int codePage) {
  DrawTextGdi((GdiTarget*)target, text, x, y, colour, maxWidth, cursor, codePage);
}

// Fills the table of functions the message area draws through; it must be complete before
// DrawMessageArea runs.
static void WireMessageDrawing() {
  MessageDrawing.TextWidth = TextWidth;
  MessageDrawing.SetAlphaBlend = MessageBlend;
  MessageDrawing.QueueBar = QueueFilledRect;
  MessageDrawing.FlushBars = FlushPanelBatch;
  MessageDrawing.QueueText = MessageQueueText;
  MessageDrawing.FlushText = MessageFlushText;
  MessageDrawing.DrawTextGdi = MessageTextGdi;
  MessageDrawing.GdiTextHeight = GdiTextHeight;
}

void DrawInterface() {
  if (ExitState != 0) return;
  WireMessageDrawing();
  if (Config::HazeEffect && D3DDevice) EnableFog(0);
  // The mip bias is changed for the interface alone and restored at the end, so the 3D scene keeps
  // its own.
  float bias = MipLodBias;
  MipLodBias = -1;
  if (!ElementsOverMessages) DrawElements();
  // Stands outside the device test, so messages expire even when nothing can be drawn.
  ExpireMessages();
  if (D3DDevice) {
    CurrentFontPage = -1;
    DrawMessageArea(MessageAreaTop, Config::MsgTextSize, ElementsOverMessages);
  }
  if (ElementsOverMessages) DrawElements();
  MipLodBias = bias;
}
