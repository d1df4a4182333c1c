#pragma once

// A fresh drive root for each test, with the shell and host doubles back at their defaults.

#include "platform/standin/FilesStandIn.h"
#include "platform/standin/ShellStandIn.h"
#include "platform/standin/StandIn.h"
#include "support/WindowsFailureRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

// The stand-in's behaviour that shows a row's failure, where one does.
inline std::optional<marigold::platform::standin::WindowsBehaviour>
StandInBehaviour(marigold::failures::Shows What) {
  using marigold::failures::Shows;
  using Behaviour = marigold::platform::standin::WindowsBehaviour;
  constexpr std::pair<Shows, Behaviour> ShownBy[] = {
      {Shows::LinkToShare, Behaviour::LinkEntryDescribesLink},
      {Shows::ReplaceLeavesReplacement, Behaviour::ReplaceLeavesReplacement},
      {Shows::MoveRefusedAfterHalfway, Behaviour::ReplaceLeavesReplacement},
      {Shows::ReplaceMovesTargetAway, Behaviour::ReplaceMovesTargetAway},
      {Shows::ReplaceCutShort, Behaviour::ReplaceMovesTargetAway},
      {Shows::ReplaceUnsupported, Behaviour::ReplaceUnsupported},
      {Shows::LookupRefused, Behaviour::AttributeLookupRefused},
      {Shows::DeletingForbidden, Behaviour::FolderForbidsDeleting},
  };
  for (const auto& [Row, StandIn] : ShownBy)
    if (Row == What)
      return StandIn;
  return std::nullopt;
}

class StorageTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "storage-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so Template then holds the created folder's path; on
    // failure the ASSERT stops SetUp.
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    FRoot = Template;
    marigold::platform::standin::SetDriveRoot(FRoot.string());
    marigold::platform::standin::ResetFiles();
    marigold::platform::standin::ResetShell();
    marigold::platform::standin::Reset();
  }
  void TearDown() override {
    marigold::platform::standin::ResetFiles();
    marigold::platform::standin::ResetShell();
    marigold::platform::standin::Reset();
    std::filesystem::remove_all(FRoot);
  }

  static std::filesystem::path Native(std::u16string_view Path) {
    return marigold::platform::standin::NativePath(Path);
  }
  static void Write(std::u16string_view Path, const std::string& Bytes) {
    // Missing parent folders are created first, and an existing file is overwritten.
    std::filesystem::create_directories(Native(Path).parent_path());
    std::ofstream(Native(Path), std::ios::binary) << Bytes;
  }
  static std::string ReadNative(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  static std::string Read(std::u16string_view Path) { return ReadNative(Native(Path)); }
  static bool Exists(std::u16string_view Path) { return std::filesystem::exists(Native(Path)); }

  std::filesystem::path FRoot;
};
