/*
 * Drives the radio editor without drawing it: first its commands on the channel and track tables,
 * then its behaviour as a screen when the user leaves. The commands change the global Radio tables
 * directly, report through the message line and keep a Changed flag. Save writes the tables to the
 * channel file and Undo brings the saved state back, so the order of edits and saves in the first
 * test matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frame/screen.h"
#include "sound/music_player.h"
#include "sound/radio_editor.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace {

class RadioEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessages();
    Radio::Clear();
    // An empty file brings the folder data/ogg into being, so that Save has a place to write.
    folder.Write("data/ogg/keep", "");
  }
  void TearDown() override { Radio::Clear(); }
  TempProgramFolder folder;
};

TEST_F(RadioEditorTest, ChannelsAndTracks) {
  // Channel 0 is the setup channel and is there after a clear, so the two new ones get the numbers
  // 1 and 2.
  ASSERT_EQ(RadioEditor::NewChannel(), 1);
  ASSERT_EQ(RadioEditor::NewChannel(), 1);
  EXPECT_STREQ(Radio::ChannelNames[2], "Channel 2");
  EXPECT_EQ(RadioEditor::RenameChannel(0, "Menus"), 0);
  EXPECT_STREQ(LastMessageText(), "Can't rename the setup channel");
  EXPECT_EQ(RadioEditor::DeleteChannel(0), 0);
  EXPECT_STREQ(LastMessageText(), "Can't delete the setup channel");
  ASSERT_EQ(RadioEditor::NewTrack(), 1);
  ASSERT_EQ(RadioEditor::NewTrack(), 1);
  EXPECT_STREQ(Radio::Tracks[1].Name, "Track 1");
  // Weights: left clicks up to 3, right clicks down to 0.
  for (int i = 0; i < 5; ++i) RadioEditor::ClickWeight(0, 2, 0);
  EXPECT_EQ(Radio::Tracks[0].Weights[2], 3);
  RadioEditor::ClickWeight(0, 2, 1);
  EXPECT_EQ(Radio::Tracks[0].Weights[2], 2);
  for (int i = 0; i < 5; ++i) RadioEditor::ClickWeight(1, 1, 1);
  EXPECT_EQ(Radio::Tracks[1].Weights[1], 0);
  // The last channel takes a deleted one's place, with its weights.
  ASSERT_EQ(RadioEditor::RenameChannel(2, "Racing"), 1);
  // Of channels 0, 1 and 2 the middle one goes. Channel 2 moves to 1, and the weight of 2 that the
  // first track had for it must move along.
  ASSERT_EQ(RadioEditor::DeleteChannel(1), 1);
  EXPECT_EQ(Radio::ChannelCount, 2);
  EXPECT_STREQ(Radio::ChannelNames[1], "Racing");
  EXPECT_EQ(Radio::Tracks[0].Weights[1], 2);
  // Chosen files: plain names, without ".ogg", at most 39 characters.
  EXPECT_EQ(RadioEditor::SelectTrackFile(0, "../up.ogg"), 0);
  ASSERT_EQ(RadioEditor::SelectTrackFile(0, "theme.ogg"), 1);
  EXPECT_STREQ(Radio::Tracks[0].Name, "theme");
  ASSERT_EQ(RadioEditor::SelectTrackFile(1, std::string(60, 'n').c_str()), 1);
  EXPECT_EQ(strlen(Radio::Tracks[1].Name), 39u);
  // Save, change, undo.
  ASSERT_EQ(RadioEditor::Save(), 1);
  EXPECT_STREQ(LastMessageText(), "Saved radio.rad");
  EXPECT_EQ(RadioEditor::Changed, 0);
  Radio::CurrentTrack = 1;
  ASSERT_EQ(RadioEditor::DeleteTrack(0), 1);
  EXPECT_EQ(Radio::TrackCount, 1);
  EXPECT_EQ(Radio::CurrentTrack, -1);  // the last track, which was current, moved
  // Brings back both tracks as they were at the save, dropping the deletion made since.
  ASSERT_EQ(RadioEditor::Undo(), 1);
  EXPECT_EQ(Radio::TrackCount, 2);
  EXPECT_STREQ(Radio::Tracks[0].Name, "theme");
}

// A screen that returns itself from its frame function stays; the parent needs nothing more here.
Screen* KeepFrame(Screen* s) { return s; }

TEST_F(RadioEditorTest, LeavingWithChangesAsks) {
  Screen parent;
  Screen::Init(&parent, nullptr, KeepFrame, DefaultScreenInput, nullptr, 0);
  Screen* editor = RadioEditor::Create(&parent);
  ASSERT_NE(editor, nullptr);
  // This edit, made after the editor is created, is what makes Escape, key 27, ask instead of
  // leaving.
  RadioEditor::NewTrack();
  int key = 27;
  editor->Input(editor, INPUT_KEY, &key);
  EXPECT_NE(editor->Child, nullptr);  // "Exit without saving?"
  EXPECT_EQ(editor->Alive, 1);
  // Removes the question, so that the next key goes to the editor itself.
  Screen::DropChild(editor);
  RadioEditor::Changed = 0;
  key = 'Q';
  editor->Input(editor, INPUT_KEY, &key);
  // Leaving just marks the screen as no longer alive. The frame call after it frees the editor, so
  // the pointer must not be used again.
  EXPECT_EQ(editor->Alive, 0);
  EXPECT_EQ(editor->Frame(editor), nullptr);  // frees itself
}

}  // namespace
