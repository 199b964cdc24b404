#pragma once
// Base of objects owned outright (not reference-counted) that may be handed to
// the deferred release thread: the thread deletes them through this destructor.

namespace FILM {

class deletableObj {
public:
    virtual ~deletableObj() = default;
};

}  // namespace FILM
