/*
 * Reads one command's arguments from a FlagStack by 1-based position. Each accessor fetches the
 * value through ValueAt and falls back to empty text or 0 when no value comes back. Frames reads
 * the argument as text and converts it by the timecode rules, and TextAsInt converts with a
 * temporary FlagBase.
 */
#include "GameEngine/film/layer/CommandArgs.h"

#include "GameEngine/film/data/FlagBase.h"
#include "GameEngine/film/data/FlagStack.h"
#include "GameEngine/film/script/Timecode.h"
#include "common/IFaceHolder.h"

namespace FILM {

namespace {

IFaceHolder<FlagBase> ValueAt(FlagStack* stack, int position) {
    IFaceHolder<FlagBase> value;
    // Position 1 is stack index 0. A null stack or a position below 1 leaves the holder empty, so
    // the caller sees a missing value.
    if (stack && position >= 1) stack->At(static_cast<uint32_t>(position - 1), value.Address());
    return value;
}

}  // namespace

int CommandArgs::Count() const { return m_stack ? m_stack->Count() : 0; }

std::u16string CommandArgs::Text(int position) const {
    IFaceHolder<FlagBase> v = ValueAt(m_stack, position);
    return v ? v->GetString() : std::u16string();
}

int32_t CommandArgs::Int(int position) const {
    IFaceHolder<FlagBase> v = ValueAt(m_stack, position);
    return v ? v->GetInt() : 0;
}

int32_t CommandArgs::Bool(int position) const {
    IFaceHolder<FlagBase> v = ValueAt(m_stack, position);
    return v ? v->GetBool() : 0;
}

uint32_t CommandArgs::Frames(int position) const { return TimecodeToFrames(Text(position)); }

int32_t TextAsInt(const std::u16string& text) {
    IFaceHolder<FlagBase> v;
    // A temporary value converts the text by the same rules used for any script value.
    v.Attach(FlagBase::Create());
    v->SetString(text);
    return v->GetInt();
}

}  // namespace FILM
