#include "content_builder.h"

const ContentGenerator ContentGenerators[] = {
    {"vector font", BuildVectorFont},
    {"panel pictures", BuildPanelPictures},
};
const int ContentGeneratorCount = (int)(sizeof ContentGenerators / sizeof ContentGenerators[0]);
