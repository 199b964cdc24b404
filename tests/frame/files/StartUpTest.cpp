// The file system's start from the engine settings, and its stop.
#include <gtest/gtest.h>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Text.h"
#include "tests/frame/files/GameFolder.h"

namespace {

TEST(FileSystemStart, OpensTheRoutePacksFromTheSettingsFolders) {
    GameFolder game;
    // "Packs\" as the settings write it; the second folder under the start folder.
    SetEngineSettingsText(
        u"[UseLocalFileFirst]=\"0\"\r\n[FileExtend]=\".GPK\"\r\n[Directory]=\"Packs\\\"\r\n"
        u"[CDDirectory]=\"CD\\\"\r\n");
    game.WritePack("Packs/INI.GPK", {Entry(u"FILMEngine.ini", GameFolder::Bytes("[Speed]=\"1\""))});
    game.WritePack("CD/Ex10.gpk", {Entry(u"extra.txt", GameFolder::Bytes("ten"))});
    game.WritePack("Packs/Ex10.GPK.009", {Entry(u"extra.txt", GameFolder::Bytes("patched"))});
    ASSERT_TRUE(ReadDirectorySettings());
    EXPECT_TRUE(GetStreamEngine().IsRunning());
    // The pack written as "INI.GPK" is found under "Ini", so this lookup expects set names to
    // match regardless of case.
    EXPECT_NE(FindPackSet(u"Ini"), nullptr);
    EXPECT_NE(FindPackSet(u"Ex10"), nullptr);
    // No pack was written for System, so no set of that name may appear.
    EXPECT_EQ(FindPackSet(u"System"), nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(u"Ini/FILMEngine.ini", &bytes, false));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Speed]=\"1\"");
    ASSERT_TRUE(ReadWholeFile(u"Ex10/extra.txt", &bytes, false));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "patched");
    // Stopping must both halt the stream engine and drop every opened pack set, as the next two
    // checks expect.
    StopFileSystem();
    EXPECT_FALSE(GetStreamEngine().IsStarted());
    EXPECT_EQ(FindPackSet(u"Ini"), nullptr);
    // Puts the settings back so later tests do not start from this folder layout.
    ResetEngineSettings();
}

}  // namespace
