// The venue builder refuses sources that break the rules of a venue, saying
// which.
#include <gtest/gtest.h>

#include "content_builder.h"
#include "venue_builder.h"
#include "world/world.h"

namespace {

std::string Source() {
  std::string text;
  EXPECT_TRUE(ReadSourceFile(std::string(KIVORA_SOURCE_DIR) + "/content/venues/gravenmoor.txt", &text));
  return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that is not in the file counts as a failure, so a change to the venue text cannot
  // leave a case quietly testing the unedited source. Returning the text as it was keeps replace
  // from throwing on npos.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// "" when the source builds, else the builder's reason.
std::string Build(const std::string& text) {
  VenueSource venue;
  BuiltVenue built;
  std::string error;
  World world;
  // Both stages report through the same string, so a case cannot tell whether the parser or the
  // builder refused it.
  if (!ParseVenueSource(text, &venue, &error)) return error;
  if (!BuildVenueWorld(venue, &world, &built, &error)) return error;
  return "";
}

TEST(VenueSources, TheBuilderRefusesWhatBreaksAVenue) {
  const std::string good = Source();
  // The unedited source has to build first. If it did not, an edited copy could be refused for the
  // same reason and not for its own edit.
  ASSERT_EQ(Build(good), "");
  struct Case {
    std::string text;
    const char* reason;  // a part of the message
  } cases[] = {
      {Replace(good, "straight 92", "straight 90"), "whole steps of 4 m"},
      {Replace(good, "straight 92", "straight 96"), "does not close"},
      {Replace(good, "arc 90 50 0.03\nstraight 160", "arc 90 50 0.03 0.2\nstraight 160"), "in height"},
      {Replace(good, "arc -90 30 0.03\narc 90 30 0.03", "arc 90 30 0.03\narc -90 30 0.03"), "does not close"},
      {Replace(good, "checkpoint 2 420\ncheckpoint 3 760", "checkpoint 3 420\ncheckpoint 2 760"), "checkpoints run"},
      {Replace(good, "arc 90 50 0.03\nstraight 100 0.02", "arc 90 50 0.1\nstraight 100 0.02"), "the ground lies"},
      {Replace(good, "height 1\nstraight 252", "height 30\nstraight 252"), "between 0 and 2 m"},
      {Replace(good, "dirt 252 740", "dirt 252 260"), "mostly dirt"},
      {Replace(good, "grid 210", "grid 210\nwidth 3"), "cannot read"},
      {Replace(good, "venue Gravenmoor", "venue Nowhere"), "not in the track table"},
      {Replace(good, "config Car Park\npatch -260 120 50 40\nmarkers 12\n", ""), "configuration count"},
      {Replace(good, "markers 12", "markers 30"), "cannot read"},
  };
  for (const Case& c : cases) {
    const std::string reason = Build(c.text);
    // A part of the message is enough, so the words around it may change. An edited source that
    // builds after all gives "", in which no reason is found, and the case fails.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << "wanted \"" << c.reason << "\", got \"" << reason << "\"";
  }
}

}  // namespace
