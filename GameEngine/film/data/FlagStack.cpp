/*
 * Keeps a command's argument values in a vector. Push takes a reference on each value and the
 * destructor releases it. At hands the caller a further reference to release.
 */
#include "GameEngine/film/data/FlagStack.h"

#include "GameEngine/film/data/FlagBase.h"

namespace FILM {

FlagStack* FlagStack::Create() {
    auto* s = new FlagStack();
    s->AddRef();
    return s;
}

FlagStack::~FlagStack() {
    for (FlagBase* v : m_values) v->Release();
}

bool FlagStack::Push(FlagBase* value) {
    if (!value) return false;
    value->AddRef();
    m_values.push_back(value);
    return true;
}

bool FlagStack::At(uint32_t index, FlagBase** out) const {
    if (!out || index >= m_values.size()) return false;
    m_values[index]->AddRef();
    *out = m_values[index];
    return true;
}

}  // namespace FILM
