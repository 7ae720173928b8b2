/*
 * Builds the graphics option page anew in each Update and applies what its rows change. The rows
 * write into the Config and CardConfig values. Light settings take effect through small callbacks,
 * while those that need textures, shadows or worlds rebuilt are noticed by comparing the config
 * with copies the page holds. These comparisons come before the first row is added, so the
 * rebuilding never happens in the middle of laying out the page. When the page is no longer alive,
 * Update writes both config files and frees it.
 */
#include "screens/graphics_page.h"

#include <cstdio>
#include <new>

#include "frame/card_config.h"
#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/d3d_device.h"
#include "graphics/textures.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "sound/sound_stream.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/env_texture.h"
#include "world/world_display.h"

namespace {

// The elements placed by hand in Update use the same edges and row height as the option rows, so
// both line up.
const RowLayout kGraphicsRows = {-0.62f, -0.05f, -0.03f, 0.5f, 0.52f, 0.58f, 0.05f};

// The tables hold the addresses of the text slots, not the texts, so they follow whatever a slot
// holds when it is read.
const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};
const char** const kYesNo[] = {&TextSlots[T_3a_small_no], &TextSlots[T_3a_smallyes]};
const char** const kYesFirst[] = {&TextSlots[T_3a_smallyes], &TextSlots[T_3a_small_no]};
const char** const kShadows[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3a_optlores], &TextSlots[T_3a_opthires]};
const char** const kWhereDrawn[] = {&TextSlots[T_3g_plus_mir], &TextSlots[T_3g_opt_main], &TextSlots[T_3a_smalloff]};
const char** const kSkins[] = {&TextSlots[T_3g_optsfull], &TextSlots[T_3g_optcompr]};
const char** const kSimple[] = {&TextSlots[T_3a_smalloff], &TextSlots[T_3e_optscene], &TextSlots[T_3a_smallall]};

// Both distance factors are the inverse of the level of detail: the slider's lowest value, 0.25,
// gives 4, and 1 gives 1. A level of zero or less counts as 1, which keeps the division defined.
// The page's mip bias goes into the config here as well.
void LodChanged(Screen* owner, intptr_t, intptr_t) {
  const float lod = Config::UserLOD > 0 ? Config::UserLOD : 1.0f;
  LodDistanceScale = 1.0f / lod;
  DetailDistanceFactor = 1.0f / lod;
  Config::BiasMip = ((GraphicsPage*)owner)->BiasMip;
}
void HazeChanged(Screen*, intptr_t, intptr_t) { HazeEffect = Config::HazeEffect; }
void BiasChanged(Screen* owner, intptr_t, intptr_t) { Config::BiasMip = ((GraphicsPage*)owner)->BiasMip; }

void ChooseHVS(Screen* owner, intptr_t, intptr_t value) {
  CardConfig::UseHVS = (int)value;
  // The stored choice is compared with what the running device uses, so going back to the mode in
  // use shows no message.
  if ((int)value != (UseHardwareVertexProcessing ? 1 : 0)) ShowMessage(owner, Text(T_3e_rskvohvs));
}

// Indexed by CardConfig::ZBDSelect: choice 2 stands for 24 bits.
const int kDepthBits[4] = {15, 16, 24, 32};

// The choice indexes kDepthBits unchecked, so it must be 0 to 3; the page's buttons pass 1 to 3.
// With a 24-bit buffer in use, choice 2 is silent and choice 3 (32 bits) brings the message.
void ChooseDepth(Screen* owner, intptr_t, intptr_t choice) {
  CardConfig::ZBDSelect = (int)choice;
  if (kDepthBits[choice] != DepthBitsOf(PresentParams.AutoDepthStencilFormat)) ShowMessage(owner, Text(T_3e_rskvozbd));
}

}  // namespace

// An unlisted format gives 0, which equals no entry of kDepthBits, so each choice in ChooseDepth
// then shows the message.
int DepthBitsOf(unsigned format) {
  switch (format) {
    case FMT_D32: return 32;
    case FMT_D15S1: return 15;
    case FMT_D24S8: case FMT_D24X8: case FMT_D24X4S4: return 24;
    case FMT_D16: case FMT_D16_LOCKABLE: return 16;
    default: return 0;
  }
}

// The order matters: a Direct3D reset fails while default-pool resources are still held, so
// releasing comes before ResetDevice and rebuilding after it.
void RestartGraphics() {
  StopSoundStream();
  FreeEnvTexture();
  ResetDevice();
  RebuildAfterModeChange();
}

Screen* GraphicsPage::Create(Screen* parent) {
  GraphicsPage* p = new (std::nothrow) GraphicsPage();
  if (!p) return nullptr;
  // These copies start equal to the config, so the first Update finds no difference and rebuilds
  // nothing.
  p->BiasMip = Config::BiasMip;
  p->HalfTexRes = Config::HalfTexRes;
  p->CompressedSkins = Config::CompressedSkins;
  p->ShadowMode = Config::ShadowMode;
  p->SimpleTrack = CardConfig::SimpleTrack;
  return OpenOptionsPage(&p->Head, parent, Update, HandleEvent);
}

Screen* GraphicsPage::Update(Screen* screen) {
  GraphicsPage* p = (GraphicsPage*)screen;
  if (!screen->Alive) {
    // The settings are saved once, on leaving, and not at each click. After the null return the
    // page is gone and must not be used.
    WriteConfigFile();
    WriteCardConfig();
    delete p;
    return nullptr;
  }
  // Changes that need the device again, made between frames.
  if (Config::HalfTexRes != p->HalfTexRes || Config::CompressedSkins != p->CompressedSkins) {
    // Both copies are brought up to date before the single restart, so two changes cost one reset
    // and the next Update does not start another.
    p->HalfTexRes = Config::HalfTexRes;
    p->CompressedSkins = Config::CompressedSkins;
    RestartGraphics();
  }
  if (Config::ShadowMode != p->ShadowMode) {
    // CheckGraphicsCaps may lower the shadow mode, so the user's wish is kept for the comparison.
    // If 2 was asked for and the check leaves 1, the message appears and the texture size becomes
    // 32.
    const int wanted = Config::ShadowMode;
    CheckGraphicsCaps();
    if (Config::ShadowMode < wanted) ShowMessage(screen, Text(T_3a_crdnoshd));
    ShadowTextureSize = Config::ShadowMode == 1 ? 32 : 64;
    // Copied after the check, so a lowered mode is not taken for a new change in the next Update.
    p->ShadowMode = Config::ShadowMode;
  }
  if (CardConfig::SimpleTrack != p->SimpleTrack) {
    p->SimpleTrack = CardConfig::SimpleTrack;
    RebuildWorldsAfterModeChange();
  }
  if (!BeginOptionsPage(screen, Text(T_3a_tit_grfx), &kGraphicsRows)) return screen;
  const float h = kGraphicsRows.RowHeight;
  float y = -0.72f;
  // The doubled percent sign comes out as a single one, so the result is itself a format, ending
  // in "(%.2f) :", with a place for the slider's value.
  snprintf(p->UserLodFormat, sizeof p->UserLodFormat, "%s (%%.2f) :", Text(T_3a_usrldval));
  AddFloatSliderRow(screen, p->UserLodFormat, y, &Config::UserLOD, 0.25f, 1, nullptr, LodChanged);
  AddFloatSliderRow(screen, Text(T_3a_dstldval), y += h, &Config::SmokeLOD, 0.25f, 1, nullptr, nullptr);
  AddFloatSliderRow(screen, Text(T_3a_mirldval), y += h, &Config::MirrorLOD, 0.1f, 0.3f, nullptr, nullptr);
  AddChoiceRow(screen, Text(T_3g_widthlod), y += h, &Config::WidthAffectsLOD, 2, kYesNo, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3g_tracklod), y += h, &Config::UseTrackLOD, 2, kYesFirst, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3g_draw_sky), y += h, &Config::PlainSky, 2, kYesFirst, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3e_hazetext), y += h, &Config::HazeEffect, 2, kYesNo, HazeChanged, nullptr, 0);
  AddChoiceRow(screen, Text(T_3a_shtypopt), y += h, &Config::ShadowMode, 3, kShadows, nullptr, nullptr, 0);
  AddChoiceRow(screen, Text(T_3g_wheelopt), y += h, &Config::LowResWheels, 3, kWhereDrawn, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3g_treesopt), y += h, &Config::NoTrees, 3, kWhereDrawn, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3g_flagsopt), y += h, &Config::NoFlags, 3, kWhereDrawn, nullptr, nullptr, 1);
  AddChoiceRow(screen, Text(T_3g_rubbropt), y += h, &Config::NoRubber, 3, kWhereDrawn, nullptr, nullptr, 1);
  // The slider moves the page's own copy, and BiasChanged carries it into the config.
  AddFloatSliderRow(screen, Text(T_3g_mbiasval), y += h, &p->BiasMip, -4, 0, nullptr, BiasChanged);
  AddCycleRow(screen, Text(T_3a_enditopt), y += h, &Config::EnableDither, 2, kNoYes, nullptr, nullptr);
  AddCycleRow(screen, Text(T_3a_enmipopt), y += h, &Config::EnableMipFilter, 2, kNoYes, nullptr, nullptr);
  AddChoiceRow(screen, Text(T_3g_full_tex), y += h, &Config::HalfTexRes, 2, kYesFirst, nullptr, nullptr, 1);
  // The translated text is the format here and must take one floating-point number. Bytes are
  // divided by 1048576, so 268435456 shows as 256.
  snprintf(p->MemoryText, sizeof p->MemoryText, Text(T_3g_texmemmb), (double)GetTextureMemoryTotal() / 1048576.0);
  y += h;
  AddElement(nullptr, kGraphicsRows.LabelX0, y, kGraphicsRows.ValueX1, y + h, 0, PtrWord(p->MemoryText), 0, 0,
             EK_LABEL, &TextUnselected, nullptr);
  AddChoiceRow(screen, Text(T_3g_carskins), y += h, &Config::CompressedSkins, 2, kSkins, nullptr, nullptr, 1);
  // One adapter: no adapter row. Vertex shading and depth apply at the next start.
  static char hvs[64], depth[64];
  y += h * 0.5f;
  snprintf(hvs, sizeof hvs, Text(T_3e_hvsopt_s), Text(UseHardwareVertexProcessing ? T_3a_on_buttn : T_3a_off_butt));
  y += h;
  AddElement(nullptr, kGraphicsRows.LabelX0, y, kGraphicsRows.LabelX1, y + h, 0, PtrWord(hvs), 0, 0, EK_LABEL,
             &TextUnselected, nullptr);
  for (int v = 0; v < 2; ++v) {
    const float x0 = kGraphicsRows.ValueX0 + 0.27f * (float)v;
    // The highlight follows the saved choice while the label above names the mode in use, so the
    // two can differ until the next start.
    AddElement(screen, x0, y, x0 + 0.25f, y + h, v, PtrWord(Text(v ? T_3a_on_buttn : T_3a_off_butt)), 0, 0,
               EK_BUTTON_PARAM, CardConfig::UseHVS == v ? &TextSelected : &TextUnselected, ChooseHVS);
  }
  const int bits = DepthBitsOf(PresentParams.AutoDepthStencilFormat);
  snprintf(depth, sizeof depth, Text(T_3e_zbdopt_d), bits);
  y += h;
  AddElement(nullptr, kGraphicsRows.LabelX0, y, kGraphicsRows.LabelX1, y + h, 0, PtrWord(depth), 0, 0, EK_LABEL,
             &TextUnselected, nullptr);
  static const char* const depthTexts[4] = {"15", "16", "24", "32"};
  float x = kGraphicsRows.ValueX0;
  for (int c = 1; c < 4; ++c) {  // no 15-bit depth buffers here
    // The element's value is c itself, so ChooseDepth receives the index that kDepthBits and
    // ZBDSelect share.
    AddElementLatin(screen, x, y, x + 0.16f, y + h, c, PtrWord(depthTexts[c]), 0, 0, EK_BUTTON_PARAM,
                    CardConfig::ZBDSelect == c ? &TextSelected : &TextUnselected, ChooseDepth);
    x += 0.18f;
  }
  // The row, and its step down the page, exists only without hardware vertex processing.
  if (!UseHardwareVertexProcessing)
    AddChoiceRow(screen, "Simple track (no car shadow) :", y += h, &CardConfig::SimpleTrack, 3, kSimple, nullptr,
                 nullptr, 0);
  EndOptionsPage();
  return screen;
}

void GraphicsPage::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
