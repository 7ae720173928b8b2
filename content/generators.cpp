#include "content_builder.h"

#include "platform/paths.h"
#include "vehicle_objects.h"

static int BuildVehicles(const ContentContext& context) {
  return BuildVehicleObjects(context.SourceFolder.c_str(), ProgramFolder().c_str());
}

const ContentGenerator ContentGenerators[] = {
    {"vector font", BuildVectorFont},
    {"panel pictures", BuildPanelPictures},
    {"vehicle objects", BuildVehicles},
    {"human system", BuildHumanSystem},
    {"driver movements", BuildDriverMoves},
    {"helmet", BuildHelmet},
};
const int ContentGeneratorCount = (int)(sizeof ContentGenerators / sizeof ContentGenerators[0]);
