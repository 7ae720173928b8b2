// Definitions older than version 251 (every built-in block is 250): the
// mirror objects of the model and the dial set from its texture names.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/object_file.h"
#include "physics/car_old_definitions.h"

namespace {

// Children 0 and 1 differ by one unit in y, 60749 against 60748, so only an exact match of the old
// place moves a mirror. Type 10 is the mirror; both get the angles 1280 whether they moved or not,
// and the moved one keeps its z of 5.
TEST(OldDefinitions, MirrorObjectsTakeTheirValuesAndNewPlaces) {
  EObject children[3]{};
  children[0].Type = 10;
  children[0].Position = FixedVec{8700, 60749, 5};
  children[1].Type = 10;
  children[1].Position = FixedVec{8700, 60748, 5};  // not an old place
  children[2].Type = 4;
  children[2].Position = FixedVec{-3910, 73709, 0};
  children[2].Pitch = 7;
  EObject root{};
  root.ChildCount = 3;
  root.Children = children;
  UpdateOldMirrorObjects(&root);
  EXPECT_EQ(children[0].Position.x, 11780);
  EXPECT_EQ(children[0].Position.y, 60740);
  EXPECT_EQ(children[0].Position.z, 5);
  EXPECT_EQ(children[1].Position.x, 8700);
  EXPECT_EQ(children[1].Position.y, 60748);
  for (int i : {0, 1}) {
    EXPECT_EQ(children[i].Pitch, 1280) << i;
    EXPECT_EQ(children[i].Roll, 1280) << i;
  }
  EXPECT_EQ(children[2].Position.x, -3910);  // only mirrors move
  EXPECT_EQ(children[2].Pitch, 7);
  EXPECT_EQ(root.Pitch, 0);
}

// The root's names are taken first, then the child's, and a later known name replaces an earlier
// one: s_clock_f1 followed by s_clock_formula ends as 3. An unknown name leaves the type alone.
// s_clocks counts as unknown, so the whole name has to match, not just its start; case does not
// matter.
TEST(OldDefinitions, TheLastDialTextureNameGivesTheClockType) {
  const struct {
    const char* First;
    const char* Second;
    int Type;
  } cases[] = {{"body", "glass", 0},         {"s_clock", "glass", 1},       {"S_Clock_White", "body", 2},
               {"s_clock_f1", "s_clock_formula", 3}, {"body", "s_clock_F1", 4}, {"s_clock_f3", "s_clocks", 5}};
  for (const auto& c : cases) {
    ModelTexture rootTextures[1]{}, childTextures[1]{};
    strcpy(rootTextures[0].Name, c.First);
    strcpy(childTextures[0].Name, c.Second);
    EObject child{};
    child.Textures.Count = 1;
    child.Textures.Items = childTextures;
    EObject root{};
    root.Textures.Count = 1;
    root.Textures.Items = rootTextures;
    root.ChildCount = 1;
    root.Children = &child;
    EXPECT_EQ(ClockTypeFromTextures(&root), c.Type) << c.First << " " << c.Second;
  }
}

}  // namespace
