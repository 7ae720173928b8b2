// The help file "data\language\help.txt": for every section the program opens
// (HelpKeys), a backslash, the section name and the text of
// content/help/<name>.txt.
#include <cstdio>
#include <string>

#include "content_builder.h"
#include "screens/help_keys.h"

int BuildHelpFile(const ContentContext& context) {
  std::string file;
  for (const char* key : HelpKeys) {
    std::string text;
    if (!ReadSourceFile(context.SourceFolder + "/help/" + key + ".txt", &text)) {
      fprintf(stderr, "kivora_content: no help text for the section %s\n", key);
      return 0;
    }
    // A backslash inside a text would start another section.
    if (text.find('\\') != std::string::npos) {
      fprintf(stderr, "kivora_content: the help text of %s holds a backslash\n", key);
      return 0;
    }
    file += std::string("\\") + key + "\n" + text;
    if (!text.empty() && text.back() != '\n') file += "\n";
  }
  return WriteWholeFile("data\\language\\help.txt", file.data(), file.size());
}
