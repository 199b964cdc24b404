// The sound base: settings, device choice, failures and the master volume.

#include <gtest/gtest.h>

#include <string>

#include "GameEngine/media/sound/DX8SoundBase.h"
#include "common/IFaceHolder.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// User settings holding only the device name.
class DeviceNameConfig : public IConfig {
public:
    // Answers only the DX8SDeviceName key, with the name it was given, and returns the caller's
    // default for every other read. Writes are accepted and ignored. AddRef and Release always
    // return 1, so the object's lifetime stays with the stack frame that holds it.
    explicit DeviceNameConfig(std::u16string name) : m_name(std::move(name)) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool Save() override { return true; }
    std::u16string GetString(const char16_t* key, const char16_t* def) override {
        // The key has to match exactly; any other key returns the default.
        return std::u16string(key) == u"DX8SDeviceName" ? m_name : std::u16string(def);
    }
    int32_t GetBool(const char16_t*, int32_t d) override { return d; }
    int32_t GetInt(const char16_t*, int32_t d) override { return d; }
    float GetFloat(const char16_t*, float d) override { return d; }
    int32_t SetString(const char16_t*, const char16_t*) override { return 1; }
    int32_t SetBool(const char16_t*, int32_t) override { return 1; }
    int32_t SetInt(const char16_t*, int32_t) override { return 1; }
    int32_t SetFloat(const char16_t*, float) override { return 1; }

private:
    std::u16string m_name;
};

class SoundBase : public testing::Test {
protected:
    // Each test begins with an empty settings text, which Initialize reads as defaults for every
    // key.
    void SetUp() override { UseSettings(""); }
    // Terminate, the reader and the config are all cleared so that the next test starts from an
    // unset state. This also runs after tests that have already terminated.
    void TearDown() override {
        DX8SoundBase::Terminate();
        DX8SoundBase::SetSettingsReader(nullptr);
        DX8SoundBase::SetConfig(nullptr);
    }
    void UseSettings(std::string text) {
        DX8SoundBase::SetSettingsReader([text](std::string* bytes, size_t max) {
            *bytes = text.substr(0, max);
            return true;
        });
    }
    bool Init() {
        char16_t error[260] = {};
        const bool ok = DX8SoundBase::Initialize(error, 260);
        // The buffer is zero-filled first, so lastError is empty when Initialize writes nothing.
        lastError = error;
        return ok;
    }

    // The sink is declared before the scope that takes its address, so it is built first and
    // destroyed last.
    NullAudioBackend sink{false};
    ScopedAudioBackend scope{&sink};
    std::u16string lastError;
};

TEST_F(SoundBase, ReadsThePrimaryFormatWithDefaultsForMissingKeys) {
    ASSERT_TRUE(Init());
    WaveFormat f = DX8SoundBase::GetPrimaryFormat();
    EXPECT_EQ(f.formatTag, kWaveFormatPcm);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 44100u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    // 44100 frames times a block of 4 bytes gives 176400.
    EXPECT_EQ(f.avgBytesPerSec, 44100u * 4);
    EXPECT_EQ(sink.CurrentFormat().samplesPerSec, 44100u);
    DX8SoundBase::Terminate();

    UseSettings("[Channels]=\"1\"\r\n[SamplePerSec]=\"22050\"\r\n[BlockAlign]=\"2\"\r\n[BitsPerSample]=\"16\"\r\n");
    ASSERT_TRUE(Init());
    f = DX8SoundBase::GetPrimaryFormat();
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    // 22050 frames times a block of 2 bytes gives 44100.
    EXPECT_EQ(f.avgBytesPerSec, 44100u);
    const WaveFormat out = sink.CurrentFormat();
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.samplesPerSec, 22050u);
}

TEST_F(SoundBase, FailuresReportTheirStepInTheCallersBuffer) {
    // With no settings reader, loading fails at the first step.
    DX8SoundBase::SetSettingsReader(nullptr);
    EXPECT_FALSE(Init());
    EXPECT_EQ(lastError, u"Failed to load properties information.");
    char16_t small[8];
    // Eight characters hold the seven of "Failed " plus the terminator.
    EXPECT_FALSE(DX8SoundBase::Initialize(small, 8));
    EXPECT_EQ(std::u16string(small), u"Failed ");  // cut, and terminated

    // The bit depth 12 is rejected when the primary format is applied; the message is compared
    // word for word.
    UseSettings("[BitsPerSample]=\"12\"");
    EXPECT_FALSE(Init());
    EXPECT_EQ(lastError, u"Failued to direct formatting of primary sound buffer. ");
    EXPECT_FALSE(DX8SoundBase::IsInitialized());
}

TEST_F(SoundBase, TheDeviceNameMustMatchExactly) {
    const struct {
        const char16_t* wanted;
        const char16_t* chosen;
    } cases[] = {{u"", u""}, {u"Null Output", u"Null Output"}, {u"null output", u""}, {u"Elsewhere", u""}};
    for (const auto& c : cases) {
        DeviceNameConfig config(c.wanted);
        DX8SoundBase::SetConfig(&config);
        ASSERT_TRUE(Init());
        EXPECT_EQ(DX8SoundBase::GetDeviceName(), c.chosen);
        DX8SoundBase::Terminate();
        DX8SoundBase::SetConfig(nullptr);
    }
}

TEST_F(SoundBase, BuffersOnlyWhileInitialisedAndTheMasterVolumeIsRestored) {
    WaveFormat f{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0};
    SoundBufferDesc desc;
    desc.flags = kSoundBufferCtrlVolume;
    desc.bufferBytes = 4096;
    desc.format = &f;
    // The sentinel is never dereferenced; it only shows that a failed call leaves the
    // out-parameter untouched.
    ISoundBuffer* untouched = reinterpret_cast<ISoundBuffer*>(0x1234);
    EXPECT_FALSE(DX8SoundBase::CreateSecondaryBuffer(&desc, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<ISoundBuffer*>(0x1234));

    // The volume in effect at Initialize is the one Terminate puts back; the -3000 set afterwards
    // is dropped.
    sink.SetMasterVolume(-700);
    ASSERT_TRUE(Init());
    IFaceHolder<ISoundBuffer> buffer;
    ASSERT_TRUE(DX8SoundBase::CreateSecondaryBuffer(&desc, buffer.Address()));
    sink.SetMasterVolume(-3000);  // changed while the program runs
    DX8SoundBase::Terminate();
    EXPECT_EQ(sink.GetMasterVolume(), -700);
    EXPECT_FALSE(DX8SoundBase::CreateSecondaryBuffer(&desc, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<ISoundBuffer*>(0x1234));
    // A second Terminate must not fail or change the restored volume.
    DX8SoundBase::Terminate();  // twice is harmless
}

}  // namespace
