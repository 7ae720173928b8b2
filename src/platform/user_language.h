// The user's language as a Windows-style language identifier (primary
// language in the low 10 bits, sub-language in the high 6 bits), taken from
// the locale of the environment (LC_ALL, LC_MESSAGES, LANG).
#pragma once

int GetUserDefaultLangID();
// The identifier of a locale name such as "pt_BR.UTF-8" or "sr_RS@latin";
// English (0x0409) for "C", "POSIX", an empty or an unknown name.
int LangIdFromLocaleName(const char* locale);
