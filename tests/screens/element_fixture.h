// One frame of a screen's interface elements, and an element by its text.
#pragma once
#include <cstring>
#include <vector>

#include "ui/ui_elements.h"

inline std::vector<UIElement> FrameElements(Screen* s) {
  ResetElements();
  s->Frame(s);
  return std::vector<UIElement>(ElementList, ElementList + ElementCount);
}

inline const UIElement* FindText(const std::vector<UIElement>& elements, const char* text) {
  for (const UIElement& e : elements)
    if (e.Text && strcmp((const char*)e.Text, text) == 0) return &e;
  return nullptr;
}
