/*
 * Works out a language identifier from a locale name. GetUserDefaultLangID picks the name from the
 * environment, and LangIdFromLocaleName splits it into language, country and script, finds the
 * primary number in the table and puts the result of SubLanguage above it.
 */
#include "platform/user_language.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

struct LanguageCode {
  const char* Code;  // ISO 639 code
  int Primary;
};

// hr, sr and bs share 0x1A, so SubLanguage alone tells them apart.
const LanguageCode LanguageCodes[] = {
    {"ca", 0x03}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09},
    {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"hu", 0x0E}, {"it", 0x10}, {"nl", 0x13},
    {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19},
    {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"tr", 0x1F},
    {"sl", 0x24}, {"et", 0x25}, {"gl", 0x56},
};

// Sub-languages where the table of languages tells countries or scripts apart.
int SubLanguage(const char* language, const char* country, bool latin) {
  if (strcmp(language, "pt") == 0) return strcmp(country, "BR") == 0 ? 1 : 2;
  if (strcmp(language, "hr") == 0) return strcmp(country, "BA") == 0 ? 4 : 1;
  if (strcmp(language, "bs") == 0) return latin ? 5 : 8;
  if (strcmp(language, "sr") == 0) {
    if (strcmp(country, "BA") == 0) return latin ? 6 : 7;
    return latin ? 2 : 3;
  }
  if (strcmp(language, "en") == 0 && strcmp(country, "GB") == 0) return 2;
  return 1;
}

}  // namespace

int LangIdFromLocaleName(const char* locale) {
  const int english = 0x0409;
  if (!locale || !*locale) return english;
  // The zero fill and the loop bounds of one less than the size keep both strings terminated.
  char language[8] = {}, country[8] = {};
  size_t i = 0;
  while (locale[i] >= 'a' && locale[i] <= 'z' && i < sizeof language - 1) {
    language[i] = locale[i];
    ++i;
  }
  if (locale[i] == '_') {
    size_t j = 0;
    ++i;
    while (locale[i] >= 'A' && locale[i] <= 'Z' && j < sizeof country - 1) country[j++] = locale[i++];
  }
  const char* at = strchr(locale, '@');
  bool latin = at && strcasecmp(at + 1, "latin") == 0;
  // For "sr_RS@latin" this is 0x1A | 2 << 10 = 0x081A, and for "pt_BR.UTF-8" it is 0x16 | 1 << 10
  // = 0x0416.
  for (const LanguageCode& c : LanguageCodes)
    if (strcmp(c.Code, language) == 0) return c.Primary | SubLanguage(language, country, latin) << 10;
  return english;
}

int GetUserDefaultLangID() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names) {
    const char* v = getenv(n);
    // An empty variable counts as unset. The first one with a value decides, even if its name is
    // unknown and gives English.
    if (v && *v) return LangIdFromLocaleName(v);
  }
  return LangIdFromLocaleName(nullptr);
}
