#pragma once
// The entries of the back log. Each flag copy an entry holds is a complete copy
// of the flags it was given, never a difference from an earlier copy, so that
// restoring any single entry restores every flag it saw.

#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/film/backlog/BackLogImage.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/TextResource.h"
#include "common/IFaceHolder.h"

namespace FILM {

struct IBackLogHost;

class BackLogBase {
public:
    explicit BackLogBase(BackLogRecordType type) : m_type(static_cast<int32_t>(type)) {}
    virtual ~BackLogBase() = default;
    BackLogBase(const BackLogBase&) = delete;
    BackLogBase& operator=(const BackLogBase&) = delete;

    // Writes the entry's body (its type not included).
    virtual bool Serialize(BackLogImageWriter& writer) const = 0;

    int32_t GetType() const { return m_type; }

private:
    int32_t m_type;
};

// The script that is playing, with the game flags it was loaded with.
class BLog_ScriptChange final : public BackLogBase {
public:
    // Keeps a whole copy of flags (none for a null store).
    BLog_ScriptChange(std::u16string_view name, float version, const FlagsHash* flags);

    bool Serialize(BackLogImageWriter& writer) const override;

    const std::u16string& GetName() const { return m_name; }
    float GetVersion() const { return m_version; }
    const FlagsHash* GetFlags() const { return m_flags.Get(); }

private:
    IFaceHolder<FlagsHash> m_flags;
    std::u16string m_name;
    float m_version;
};

// One shown message line: the text table that holds it and its id there.
class BLog_LogMessage final : public BackLogBase {
public:
    BLog_LogMessage(TextResource* table, int32_t id);

    // Message lines are never saved.
    bool Serialize(BackLogImageWriter&) const override { return true; }

    TextResource* GetTable() const { return m_table.Get(); }
    int32_t GetId() const { return m_id; }

private:
    IFaceHolder<TextResource> m_table;
    int32_t m_id;
};

// A route point passed, with the game flags at that moment.
class BLog_RoutePoint final : public BackLogBase {
public:
    // Keeps a whole copy of flags (none for a null store).
    BLog_RoutePoint(std::u16string_view path, std::u16string_view name, int32_t sequence, const FlagsHash* flags);
    // Takes over a store no one else holds (one read from a slot file) as
    // its copy, without copying it again.
    BLog_RoutePoint(std::u16string_view path, std::u16string_view name, int32_t sequence,
                    IFaceHolder<FlagsHash>&& ownFlags);

    bool Serialize(BackLogImageWriter& writer) const override;

    // Copies the flags into the game flags and restores the script of the point
    // with version. False for an entry without a path or flags; true otherwise,
    // whether or not the script loaded.
    bool Restore(IBackLogHost* host, float version) const;

    const std::u16string& GetPath() const { return m_path; }
    const std::u16string& GetName() const { return m_name; }
    int32_t GetSequence() const { return m_sequence; }
    const FlagsHash* GetFlags() const { return m_flags.Get(); }

private:
    IFaceHolder<FlagsHash> m_flags;
    std::u16string m_path;
    std::u16string m_name;
    int32_t m_sequence;
};

}  // namespace FILM
