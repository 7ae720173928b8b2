// The usable adapters and their display modes.
#include <algorithm>
#include <vector>

#include "frame/debug_log.h"
#include "graphics/d3d_device.h"

// Cross products keep the test in whole numbers: 1024 x 768 gives 3072 on both sides, class 0;
// 3840 x 1024 gives 15360 on both sides, class 1; 1920 x 1080 matches nothing and gets 2.
int DisplayAspectClass(uint32_t w, uint32_t h) {
  if (w * 3 == h * 4 || w * 4 == h * 5) return 0;
  if (w * 3 == h * 12 || w * 4 == h * 15) return 1;
  return 2;
}

int CompareDisplayModes(const DisplayModeRecord& a, const DisplayModeRecord& b) {
  if (a.width != b.width) return a.width < b.width ? -1 : 1;
  if (a.height != b.height) return a.height < b.height ? -1 : 1;
  // Higher format numbers sort first within a size, and below that the default rate, 0, comes
  // before real ones.
  if (a.format != b.format) return (int32_t)a.format > (int32_t)b.format ? -1 : 1;
  if (a.refreshRate != b.refreshRate) return a.refreshRate < b.refreshRate ? -1 : 1;
  return 0;
}

// The row is the wanted depth class, and its order is the order of preference. Every row names the
// same six formats, so whichever row is walked, each format gets tested.
static const struct {
  uint32_t format;
  int depthClass;
} DepthCandidates[4][6] = {
    {{FMT_D15S1, 0}, {FMT_D16, 1}, {FMT_D24X8, 2}, {FMT_D24S8, 2}, {FMT_D24X4S4, 2}, {FMT_D32, 3}},
    {{FMT_D16, 1}, {FMT_D24X8, 2}, {FMT_D24S8, 2}, {FMT_D24X4S4, 2}, {FMT_D32, 3}, {FMT_D15S1, 0}},
    {{FMT_D24X8, 2}, {FMT_D24S8, 2}, {FMT_D24X4S4, 2}, {FMT_D32, 3}, {FMT_D16, 1}, {FMT_D15S1, 0}},
    {{FMT_D32, 3}, {FMT_D24X8, 2}, {FMT_D24S8, 2}, {FMT_D24X4S4, 2}, {FMT_D16, 1}, {FMT_D15S1, 0}},
};

// Returns 0 with depthFormat untouched when no candidate fits. An out-of-range choice walks row 1.
int ChooseDepthFormat(int adapter, uint32_t displayFormat, uint32_t* depthFormat) {
  int choice = DepthFormatChoice < 0 || DepthFormatChoice > 3 ? 1 : DepthFormatChoice;
  int found = 0;
  for (const auto& c : DepthCandidates[choice]) {
    if (D3DObject->CheckDeviceFormat(adapter, DEVTYPE_HAL, displayFormat, USAGE_DEPTHSTENCIL, RTYPE_SURFACE,
                                     c.format) != GPU_OK ||
        D3DObject->CheckDepthStencilMatch(adapter, DEVTYPE_HAL, displayFormat, displayFormat, c.format) != GPU_OK)
      continue;
    // The walk goes on after the first match so that every usable class is marked.
    DepthFormatAvailable[c.depthClass] = 1;
    if (!found) {
      found = 1;
      *depthFormat = c.format;
      // The choice becomes the class really obtained: a wish for 3 on an adapter with no D32 but
      // with D24X8 turns into 2, and later calls start from there.
      DepthFormatChoice = c.depthClass;
    }
  }
  return found;
}

static int AcceptBehaviourFlags(uint32_t flags) { return (flags & CREATE_PUREDEVICE) == 0; }

// Needs D3DObject to exist. Returns 1 when some adapter has a usable mode. CurrentAdapterIndex
// counts table entries, not adapter ordinals: if ordinal 0 has no valid mode, ordinal 1 can sit at
// index 0.
int EnumerateAdapters(int adapterIndex) {
  AdapterCount = 0;
  uint32_t adapters = D3DObject->GetAdapterCount();
  WriteDebugLogF("number of adapters : %d", (int)adapters);
  for (uint32_t ordinal = 0; ordinal < adapters && AdapterCount < 8; ordinal++) {
    AdapterRecord& a = AdapterTable[AdapterCount];
    a = AdapterRecord{};
    D3DObject->GetAdapterIdentifier(ordinal, ENUM_NO_WHQL_LEVEL, &a.identifier);
    D3DObject->GetAdapterDisplayMode(ordinal, &a.desktopMode);
    struct Scratch {
      uint32_t width, height, refresh, format;
    };
    std::vector<Scratch> scratch;
    std::vector<uint32_t> formats{a.desktopMode.Format};
    uint32_t count = D3DObject->GetAdapterModeCount(ordinal);
    scratch.reserve(count * 2);
    for (uint32_t i = 0; i < count; i++) {
      GpuDisplayMode m;
      if (D3DObject->EnumAdapterModes(ordinal, i, &m) != GPU_OK) continue;
      if (m.Width < 640 || m.Height < 480) continue;
      bool duplicate = false, defaultRefresh = false;
      for (const Scratch& s : scratch) {
        if (s.width != m.Width || s.height != m.Height || s.format != m.Format) continue;
        if (s.refresh == m.RefreshRate) duplicate = true;
        if (s.refresh == 0) defaultRefresh = true;
      }
      if (duplicate) continue;
      scratch.push_back(Scratch{m.Width, m.Height, m.RefreshRate, m.Format});
      // Each size and format gets one default-rate entry: 60 then 75 Hz leaves 60, 0 and 75 here,
      // sorted to 0, 60, 75 below.
      if (m.RefreshRate != 0 && !defaultRefresh) scratch.push_back(Scratch{m.Width, m.Height, 0, m.Format});
      if (std::find(formats.begin(), formats.end(), m.Format) == formats.end()) formats.push_back(m.Format);
    }
    std::sort(scratch.begin(), scratch.end(), [](const Scratch& x, const Scratch& y) {
      DisplayModeRecord a{x.width, x.height, x.format, 0, 0, 0, 0, 0, (uint8_t)x.refresh};
      DisplayModeRecord b{y.width, y.height, y.format, 0, 0, 0, 0, 0, (uint8_t)y.refresh};
      // Rates are compared at full width, because the records hold only 8 bits, where 300 would
      // become 44 and sort ahead of 60.
      if (x.refresh != y.refresh && x.width == y.width && x.height == y.height && x.format == y.format)
        return x.refresh < y.refresh;
      return CompareDisplayModes(a, b) < 0;
    });
    D3DObject->GetDeviceCaps(ordinal, DEVTYPE_HAL, &a.caps);
    struct Usable {
      uint32_t format, behaviour, depth;
    };
    std::vector<Usable> usable;
    for (uint32_t f : formats) {
      if (D3DObject->CheckDeviceType(ordinal, DEVTYPE_HAL, f, f, 0) != GPU_OK) continue;
      a.canRenderWindowed = (a.caps.Caps2 & CAPS2_CANRENDERWINDOWED) != 0;
      a.hardwareVertexProcessing =
          a.caps.VertexShaderVersion >= VertexShaderVersion(1, 1) && (a.caps.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT);
      uint32_t behaviour = a.hardwareVertexProcessing && UseHardwareVertexProcessing
                               ? CREATE_MIXED_VERTEXPROCESSING
                               : CREATE_SOFTWARE_VERTEXPROCESSING;
      if (!AcceptBehaviourFlags(behaviour)) continue;
      // This must settle -1 before ChooseDepthFormat runs, which would take it as 1 whatever the
      // hardware.
      if (DepthFormatChoice == -1) DepthFormatChoice = a.hardwareVertexProcessing ? 2 : 1;
      uint32_t depth = 0;
      if (!ChooseDepthFormat(ordinal, f, &depth)) continue;
      usable.push_back(Usable{f, behaviour, depth});
    }
    std::vector<DisplayModeRecord> list;
    // Formats are unique in usable, so each sorted mode yields at most one record and keeps its
    // place.
    for (const Scratch& s : scratch)
      for (const Usable& u : usable)
        if (u.format == s.format)
          list.push_back(DisplayModeRecord{s.width, s.height, s.format, u.behaviour, u.depth, 0,
                                           (uint8_t)DisplayAspectClass(s.width, s.height),
                                           (uint8_t)(s.format >= 23 && s.format <= 25), (uint8_t)s.refresh});
    // AdapterCount is not raised on this path, so the next adapter reuses the slot.
    if (list.empty()) {
      WriteDebugLogF("adapter %d : no valid modes", (int)ordinal);
      continue;
    }
    // The vector ends with this pass, so the table gets its own heap copy.
    a.modes = new DisplayModeRecord[list.size()];
    std::copy(list.begin(), list.end(), a.modes);
    a.modeCount = (int)list.size();
    a.currentMode = 0;
    WriteDebugLogF("adapter %d - valid modes : %d", (int)ordinal, a.modeCount);
    a.adapterOrdinal = (int)ordinal;
    AdapterCount++;
  }
  if (AdapterCount == 0) return 0;
  CurrentAdapterIndex = adapterIndex >= 0 && adapterIndex < AdapterCount ? adapterIndex : 0;
  if (AdapterCount > 1) WriteDebugLogF("using adapter : %d", CurrentAdapterIndex);
  // Waits until the adapter is settled, since the lack of support on another one must not turn the
  // option off. Modes of an adapter without it were already given software processing.
  if (UseHardwareVertexProcessing && !AdapterTable[CurrentAdapterIndex].hardwareVertexProcessing)
    UseHardwareVertexProcessing = 0;
  return 1;
}
