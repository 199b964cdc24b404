#pragma once
// The argument values of one command on their way from the scheduler to the
// command dispatcher, in push order; each held with a reference of its own.

#include <cstdint>
#include <vector>

#include "common/InterfaceBase.h"

namespace FILM {

class FlagBase;

class FlagStack : public InterfaceBase<IFace> {
public:
    FlagStack() = default;
    static FlagStack* Create();

    // False for null; otherwise appends value with a reference of its own.
    bool Push(FlagBase* value);
    // The value at index with a reference for the caller; false when index is
    // not below the count.
    bool At(uint32_t index, FlagBase** out) const;
    int Count() const { return static_cast<int>(m_values.size()); }

protected:
    ~FlagStack() override;

private:
    std::vector<FlagBase*> m_values;
};

}  // namespace FILM
