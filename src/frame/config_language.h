// The first choice of language: from the user's language identifier when
// "Language " names none.
#pragma once

// The language name for a language identifier (primary language in the low
// 10 bits, sub-language in the high 6 bits), or null for English.
const char* LanguageForLangId(int langId);
