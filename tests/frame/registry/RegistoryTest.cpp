#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/registry/Registory.h"
#include "GameEngine/frame/registry/RegistryStore.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "tests/frame/system/TempDir.h"

namespace {

using Section = IFaceHolder<IRegistorySection>;

class RegistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        m_dir = m_tmp.Path();
        SetRegistryStoreRoot(m_dir + "/store");
        SetEngineSettingsText(u"[Company]=\"Tessaly\"\r\n[Name]=\"Meridalune\"\r\n");
        R().Term();
        ASSERT_TRUE(R().Init());
    }
    void TearDown() override {
        R().Term();
        ResetEngineSettings();
        SetRegistryStoreRoot("");
    }
    static Registory& R() { return Registory::Instance(); }
    TempDir m_tmp;
    std::string m_dir;
};

TEST_F(RegistoryTest, InstallValuesWithoutTheInstallersKey) {
    Section app;
    ASSERT_TRUE(R().OpenAppSection(app.Address()));
    // The application key now exists; "Install" does not and is not created.
    EXPECT_TRUE(RegistryKeyExists(RegistryKeyFolder(RegistryRoot::CurrentUser, u"Software\\Tessaly\\Meridalune")));
    Section install;
    EXPECT_FALSE(app->OpenSection(u"Install", kRegOpenExisting, install.Address()));
    EXPECT_TRUE(install.IsNull());
    EXPECT_FALSE(RegistryKeyExists(RegistryKeyFolder(RegistryRoot::CurrentUser, u"Software\\Tessaly\\Meridalune\\Install")));

    // With the installer's values present they read back.
    Section made;
    ASSERT_TRUE(app->OpenSection(u"Install", kRegCreate, made.Address()));
    ASSERT_TRUE(made->SetString(u"Version", u"Ver1.02"));
    ASSERT_TRUE(made->SetString(u"Script", u"1.5"));
    ASSERT_TRUE(app->OpenSection(u"install", kRegOpenExisting, install.Address()));  // names ignore case
    EXPECT_EQ(install->GetString(u"Version", u""), u"Ver1.02");
    EXPECT_EQ(install->GetString(u"SCRIPT", u""), u"1.5");
}

TEST_F(RegistoryTest, ValueRoundTripsAndDefaults) {
    Section s;
    ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, u"Software\\Test", kRegCreate, s.Address()));
    EXPECT_TRUE(s->SetString(u"Text", u"表ソ abc"));
    EXPECT_EQ(s->GetString(u"Text", u"d"), u"表ソ abc");
    EXPECT_TRUE(s->SetWString(u"Wide", u"\U0001F600 wide"));
    EXPECT_EQ(s->GetWString(u"Wide", u"d"), u"\U0001F600 wide");
    EXPECT_NE(s->GetString(u"Wide", u"d"), u"\U0001F600 wide");  // the 8-bit reader sees other bytes
    EXPECT_TRUE(s->SetDWORD(u"Number", 0xDEADBEEF));
    EXPECT_EQ(s->GetDWORD(u"Number", 1), 0xDEADBEEFu);
    EXPECT_TRUE(s->SetDWORD(u"Number", 7));  // replaced, not added
    EXPECT_EQ(s->GetDWORD(u"number", 1), 7u);
    EXPECT_TRUE(s->SetString(nullptr, u"default value"));
    EXPECT_EQ(s->GetString(nullptr, u""), u"default value");
    // Missing values and values of another form give the default exactly.
    EXPECT_EQ(s->GetString(u"Missing", u"exact default"), u"exact default");
    EXPECT_EQ(s->GetWString(u"Missing", nullptr), u"");
    EXPECT_EQ(s->GetDWORD(u"Text", 42), 42u);
    EXPECT_EQ(s->GetString(u"Number", u"x"), u"x");
    // A text longer than the reader's buffer is not read.
    std::u16string longText(5000, u'a');
    EXPECT_TRUE(s->SetString(u"Long", longText.c_str()));
    EXPECT_EQ(s->GetString(u"Long", u"too long"), u"too long");

    // Everything is still there through a new section.
    Section again;
    ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, u"software\\TEST", kRegReadOnly, again.Address()));
    EXPECT_EQ(again->GetDWORD(u"Number", 1), 7u);
    EXPECT_FALSE(again->SetDWORD(u"Number", 8));  // read-only
    EXPECT_EQ(again->GetDWORD(u"Number", 1), 7u);
}

TEST_F(RegistoryTest, KeysWithSubKeysAreNotDeleted) {
    Section app, child;
    ASSERT_TRUE(R().OpenAppSection(app.Address()));
    ASSERT_TRUE(app->OpenSection(u"Install", kRegCreate, child.Address()));
    EXPECT_FALSE(R().DeleteAppSection());  // it has a sub-key
    EXPECT_TRUE(app->DeleteSection(u"Install"));
    EXPECT_FALSE(app->DeleteSection(u"Install"));  // already gone
    EXPECT_TRUE(R().DeleteAppSection());
    EXPECT_FALSE(RegistryKeyExists(RegistryKeyFolder(RegistryRoot::CurrentUser, u"Software\\Tessaly\\Meridalune")));
    EXPECT_FALSE(R().DeleteKey(RegistryRoot::CurrentUser, u""));
    // Without company or name there is no application section.
    R().Term();
    SetEngineSettingsText(u"[Name]=\"Meridalune\"\r\n");
    R().Init();
    Section none;
    EXPECT_FALSE(R().OpenAppSection(none.Address()));
}

TEST_F(RegistoryTest, KeyNamesStayInsideTheStore) {
    std::string folder = RegistryKeyFolder(RegistryRoot::CurrentUser, u"..\\..\\etc\\/x");
    EXPECT_EQ(folder, m_dir + "/store/current_user/%2E%2E/%2E%2E/etc/%2Fx");
    Section s;
    ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, u"..\\..", kRegCreate, s.Address()));
    ASSERT_TRUE(s->SetDWORD(u"v", 1));
    EXPECT_TRUE(RegistryKeyExists(m_dir + "/store/current_user/%2E%2E/%2E%2E"));
}

// A values file that cannot be used is named once, kept aside whole, and the
// key reads as empty (the defaults stand) until it is written again; one
// damaged later is kept beside the first copy.
TEST_F(RegistoryTest, ABrokenValuesFileIsNamedKeptAsideAndReadsAsEmpty) {
    const std::string cut("MLRG\x01\0\0\0\x01\0\0\0\xff\xff", 14);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        std::function<void(const std::string&)> kept;  // what the set-aside copy holds
    } cases[] = {
        {"cut inside a value", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << cut; },
         [&](const std::string& k) {
             std::ifstream f(k, std::ios::binary);
             EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), cut);
         }},
        {"not a values file", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "[x]=\"1\""; },
         [](const std::string& k) { EXPECT_EQ(std::filesystem::file_size(k), 7u); }},
        {"a folder",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             std::ofstream(p + "/mine") << "mine";
         },
         [](const std::string& k) { EXPECT_TRUE(std::filesystem::exists(k + "/mine")); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string key = u"Software\\B" + std::u16string(1, char16_t(u'0' + n++));
        Section s;
        ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, key.c_str(), kRegCreate, s.Address()));
        const std::string folder = RegistryKeyFolder(RegistryRoot::CurrentUser, key);
        c.damage(folder + "/.values");
        ForgetReportedFiles();
        testing::internal::CaptureStderr();
        EXPECT_EQ(s->GetDWORD(u"x", 5), 5u);
        EXPECT_EQ(s->GetDWORD(u"y", 7), 7u);
        EXPECT_TRUE(s->SetDWORD(u"x", 6));
        EXPECT_EQ(s->GetDWORD(u"x", 5), 6u);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "meridalune: The registry file " + folder + "/.values is damaged; it was kept as " + folder +
                            "/.values.damaged and the default values are used.\n");
        // Damaged again (at a later start): kept beside the first copy.
        std::ofstream(folder + "/.values", std::ios::binary | std::ios::trunc) << "MLRG again";
        ForgetReportedFiles();
        testing::internal::CaptureStderr();
        EXPECT_EQ(s->GetDWORD(u"x", 5), 5u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "meridalune: The registry file " + folder + "/.values is damaged; it was kept as " + folder +
                      "/.values.damaged-2 and the default values are used.\n");
        std::ifstream second(folder + "/.values.damaged-2", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "MLRG again");
        c.kept(folder + "/.values.damaged");
        // The key is not deleted over the copy.
        s.Reset();
        EXPECT_FALSE(R().DeleteKey(RegistryRoot::CurrentUser, key.c_str()));
    }
    ForgetReportedFiles();
}

// A rewrite of a key's values cut short leaves a temporary file beside them;
// opening the key at the next start removes it, and only it, and the key can
// then be deleted as if nothing had happened.
TEST_F(RegistoryTest, OpeningAKeySweepsTheTemporaryFilesOfCutRewrites) {
    std::string folder = RegistryKeyFolder(RegistryRoot::CurrentUser, u"Software\\C");
    {
        Section s;
        ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, u"Software\\C", kRegCreate, s.Address()));
        ASSERT_TRUE(s->SetDWORD(u"x", 3));
    }
    std::string temp;
    {
        AtomicFileWriter w(folder + "/.values");
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("MLRG", 4));
        w.Abandon();
        temp = w.TempPath();
    }
    std::ofstream(folder + "/.values.tmp-") << "not one of ours";
    ASSERT_TRUE(std::filesystem::exists(temp));
    {
        Section s;
        ASSERT_TRUE(R().OpenKey(RegistryRoot::CurrentUser, u"Software\\C", kRegOpenExisting, s.Address()));
        EXPECT_EQ(s->GetDWORD(u"x", 5), 3u);
    }
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::exists(folder + "/.values.tmp-"));
    std::filesystem::remove(folder + "/.values.tmp-");
    EXPECT_TRUE(R().DeleteKey(RegistryRoot::CurrentUser, u"Software\\C"));
}

}  // namespace
