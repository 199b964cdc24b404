/*
 * Builds the back-log entries and writes or restores them: each constructor either clones the
 * given flags whole or takes over a store, and Serialize hands the fields to the image writer in
 * the order the reader expects.
 */
#include "GameEngine/film/backlog/BackLogEntry.h"

#include "GameEngine/film/backlog/IBackLogHost.h"

namespace FILM {

namespace {

// A null store gives an empty holder, which the writer later saves as an empty flag image.
IFaceHolder<FlagsHash> WholeCopy(const FlagsHash* flags) {
    IFaceHolder<FlagsHash> copy;
    if (flags) copy.Attach(flags->Clone());
    return copy;
}

}  // namespace

BLog_ScriptChange::BLog_ScriptChange(std::u16string_view name, float version, const FlagsHash* flags)
    : BackLogBase(BackLogRecordType::ScriptChange), m_flags(WholeCopy(flags)), m_name(name), m_version(version) {}

bool BLog_ScriptChange::Serialize(BackLogImageWriter& writer) const {
    return writer.WriteScriptChangeBody(m_name, m_version, m_flags.Get());
}

BLog_LogMessage::BLog_LogMessage(TextResource* table, int32_t id)
    : BackLogBase(BackLogRecordType::Message), m_table(table), m_id(id) {}

BLog_RoutePoint::BLog_RoutePoint(std::u16string_view path, std::u16string_view name, int32_t sequence,
                                 const FlagsHash* flags)
    : BackLogBase(BackLogRecordType::RoutePoint),
      m_flags(WholeCopy(flags)),
      m_path(path),
      m_name(name),
      m_sequence(sequence) {}

BLog_RoutePoint::BLog_RoutePoint(std::u16string_view path, std::u16string_view name, int32_t sequence,
                                 IFaceHolder<FlagsHash>&& ownFlags)
    : BackLogBase(BackLogRecordType::RoutePoint),
      m_flags(std::move(ownFlags)),
      m_path(path),
      m_name(name),
      m_sequence(sequence) {}

bool BLog_RoutePoint::Serialize(BackLogImageWriter& writer) const {
    return writer.WriteRoutePointBody(m_path, m_name, m_sequence, m_flags.Get());
}

bool BLog_RoutePoint::Restore(IBackLogHost* host, float version) const {
    // An empty path or missing flags fails before the game flags are touched.
    if (!host || m_path.empty() || m_flags.IsNull()) return false;
    host->CopyGameFlags(m_flags.Get());
    // The result is ignored, so a failed load still reports true and lets JumpToRoutePoint drop
    // the points.
    host->RestoreScript(m_path, version);
    return true;
}

}  // namespace FILM
