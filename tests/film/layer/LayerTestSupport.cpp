#include "LayerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/film/layer/LayerFactory.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "platform/core/Text.h"
#include "platform/core/Thread.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace layertest {

FakeHost::FakeHost() { flags.Attach(FILM::FlagsHash::Create()); }

FakeHost::~FakeHost() = default;

void FakeHost::AddBackLogMessage(FILM::TextResource* table, int32_t id) {
    char16_t name[256] = {}, text[1024] = {};
    ASSERT_TRUE(table->Get(id, name, 256, text, 1024));
    messages.emplace_back(name, text);
}

void FakeHost::QueueBgm(const std::u16string& name, float, FILMOBJ::BgmSound* music) {
    queued.push_back(name);
    queuedMusic.emplace_back(music);
}

GameFiles::GameFiles() {
    size_t n = 0;
    const uint8_t* key = LoadCipherCode(&n);
    PackGroup::SetIndexKey(key, n);
}

GameFiles::~GameFiles() { ClosePacks(); }

void GameFiles::Write(const std::string& relative, const std::string& bytes) const {
    m_files.Write(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void GameFiles::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    m_files.Write(relative, bytes);
}

bool GameFiles::WritePack(const std::u16string& base,
                          const std::vector<std::pair<std::u16string, std::string>>& files) {
    packbuilder::PackWriter writer({std::begin(resources::kCipherCode), std::end(resources::kCipherCode)});
    for (const auto& [name, bytes] : files) {
        packbuilder::PackInput in;
        in.name = name;
        in.data.assign(bytes.begin(), bytes.end());
        writer.Add(std::move(in));
    }
    std::string error;
    const std::string path = m_files.Root() + "/Packs/" + WideToUtf8(base) + ".GPK";
    if (!writer.Write(path, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    SetPackExtension(u".GPK");
    return OpenPatchFile(base);
}

LayerHandle::LayerHandle(FakeEngine& engine, FakeHost& host, uint32_t start, float speed) {
    host.engine = &engine;
    layer = static_cast<FILMOBJ::BaseLayer*>(FILMOBJ::MakeBaseLayerFactory(&engine, &host)(start, speed));
}

LayerHandle::~LayerHandle() { layer->Release(); }

int LayerHandle::LoadAndWait(const std::u16string& name) {
    layer->Load(name, 1.0f);
    for (int i = 0; i < 20000; ++i) {
        if (int r = layer->PollLoad()) return r;
        SleepMs(1);
    }
    return 0;
}

void LayerHandle::Tick(uint32_t t) {
    layer->Update(t + kLookAhead);
    layer->UpdateRealtime(t);
}

void LayerHandle::TicksTo(uint32_t from, uint32_t to) {
    for (uint32_t t = from; t <= to; ++t) Tick(t);
}

}  // namespace layertest
