#include "content_builder.h"

const ContentGenerator ContentGenerators[] = {
    {"vector font", BuildVectorFont},
    {"panel pictures", BuildPanelPictures},
    {"human system", BuildHumanSystem},
    {"driver movements", BuildDriverMoves},
    {"helmet", BuildHelmet},
};
const int ContentGeneratorCount = (int)(sizeof ContentGenerators / sizeof ContentGenerators[0]);
