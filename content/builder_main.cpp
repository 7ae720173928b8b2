// kivora_content <content folder> <game folder>: writes the default data into
// <game folder>/data.
#include <cstdio>

#include "content_builder.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kivora_content <content folder> <game folder>\n");
    return 2;
  }
  ContentContext context;
  context.SourceFolder = argv[1];
  SetProgramFolder(argv[2]);
  int failed = 0;
  for (int i = 0; i < ContentGeneratorCount; ++i) {
    if (!ContentGenerators[i].Build(context)) {
      fprintf(stderr, "kivora_content: could not build the %s\n", ContentGenerators[i].Name);
      failed = 1;
    }
  }
  return failed;
}
