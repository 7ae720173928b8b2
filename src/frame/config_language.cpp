/*
 * Picks a language name by scoring the table entries against a Windows language identifier: 1 for
 * the same primary language, 2 when the sub-language is listed as well.
 */
#include "frame/config_language.h"

namespace {

struct LanguageChoice {
  const char* Name;
  int Primary;
  int Sub[4];  // 0 ends the list
};

const LanguageChoice LanguageChoices[] = {
    {"Deutsch", 0x07, {}},        {"Portuguese", 0x16, {2}},    {"French", 0x0C, {}},
    {"Suomi", 0x0B, {}},          {"Norsk", 0x14, {}},          {"Nederlands", 0x13, {}},
    {"Catalan", 0x03, {}},        {"Turkish", 0x1F, {}},        {"Castellano", 0x0A, {}},
    {"Italiano", 0x10, {}},       {"Dansk", 0x06, {}},          {"Czech", 0x05, {}},
    {"Russian", 0x19, {}},        {"Estonian", 0x25, {}},       {"Serbian", 0x1A, {2, 3, 6, 7}},
    {"Greek", 0x08, {}},          {"Polski", 0x15, {}},         {"Croatian", 0x1A, {1, 4}},
    {"Hungarian", 0x0E, {}},      {"Brazilian", 0x16, {1}},     {"Swedish", 0x1D, {}},
    {"Slovak", 0x1B, {}},         {"Galego", 0x56, {}},         {"Slovenski", 0x24, {}},
};

}  // namespace

const char* LanguageForLangId(int langId) {
  int primary = langId & 0x3FF;
  int sub = (langId >> 10) & 0x3F;
  const char* best = nullptr;
  int bestScore = 0;
  for (const LanguageChoice& c : LanguageChoices) {
    if (c.Primary != primary) continue;
    int score = 1;
    for (int s : c.Sub)
      if (s && s == sub) score = 2;
    // The comparison is strict, so the earlier entry wins a tie. 0x041A has primary 0x1A and sub
    // 1: Serbian scores 1, then Croatian scores 2 and replaces it. With sub 5 both score 1 and
    // Serbian stays.
    if (score > bestScore) {
      bestScore = score;
      best = c.Name;
    }
  }
  return best;
}
