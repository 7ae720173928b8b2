/*
 * Lists the content generators as pairs of a name and a function that takes the ContentContext and
 * returns an int. The static wrappers fit builders that want the source and program folders as C
 * strings into that form.
 */
#include "content_builder.h"

#include "platform/paths.h"
#include "car_content.h"
#include "vehicle_objects.h"

static int BuildVehicles(const ContentContext& context) {
  return BuildVehicleObjects(context.SourceFolder.c_str(), ProgramFolder().c_str());
}
static int BuildSkins(const ContentContext& context) {
  return BuildCarSkins(context.SourceFolder.c_str(), ProgramFolder().c_str());
}
static int BuildEngines(const ContentContext& context) {
  return BuildDefaultEngines(context.SourceFolder.c_str(), ProgramFolder().c_str());
}

// A new generator needs a row here and, when its builder does not take a context, a wrapper like
// those above.
const ContentGenerator ContentGenerators[] = {
    {"vector font", BuildVectorFont},
    {"panel pictures", BuildPanelPictures},
    {"pictures", BuildPictures},
    {"vehicle objects", BuildVehicles},
    {"human system", BuildHumanSystem},
    {"driver movements", BuildDriverMoves},
    {"helmet", BuildHelmet},
    {"default skins", BuildSkins},
    {"car thumbnails", BuildCarThumbnails},
    {"default engines", BuildEngines},
    {"venues", BuildVenues},
    {"sound samples", BuildSoundSamples},
    {"music", BuildMusic},
    {"profile defaults", BuildProfileDefaults},
    {"help file", BuildHelpFile},
    {"lessons", BuildLessons},
};
// Derived from the array, so it follows when rows are added or removed.
const int ContentGeneratorCount = (int)(sizeof ContentGenerators / sizeof ContentGenerators[0]);
