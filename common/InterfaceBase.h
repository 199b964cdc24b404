#pragma once
// Reference counting for objects handed out through interfaces.
//
// InterfaceBase<I>: heap objects. The count starts at 0, so the creator takes the
// first reference; the Release that brings it to 0 deletes the object.
// InterfaceBaseNoRef<I>: static modules. The first AddRef runs Start(), the last
// Release runs Stop(); the object is never deleted.
// Both forward every AddRef/Release to an owner when one is set.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "common/IFace.h"

template <class I>
class InterfaceBase : public I {
public:
    InterfaceBase() = default;
    InterfaceBase(const InterfaceBase&) = delete;
    InterfaceBase& operator=(const InterfaceBase&) = delete;

    int32_t AddRef() override {
        int32_t n = ++m_count;
        return m_owner ? m_owner->AddRef() : n;
    }

    int32_t Release() override {
        if (m_owner) m_owner->Release();
        int32_t n = --m_count;
        if (n != 0) return n;
        delete this;
        return 0;
    }

    int32_t RefCount() const { return m_count.load(); }
    void SetOwner(IFace* owner) { m_owner = owner; }

protected:
    virtual ~InterfaceBase() = default;

private:
    IFace* m_owner = nullptr;
    std::atomic<int32_t> m_count{0};
};

// Base of the modules that are not themselves an IFace (window-message handlers):
// AddRef/Release are plain member functions.
struct NoInterface {};

namespace detail {
template <class I, bool IsFace>
class NoRefCounter;

template <class I>
class NoRefCounter<I, true> : public I {
public:
    int32_t AddRef() override { return DoAddRef(); }
    int32_t Release() override { return DoRelease(); }

protected:
    virtual int32_t DoAddRef() = 0;
    virtual int32_t DoRelease() = 0;
};

template <class I>
class NoRefCounter<I, false> : public I {
public:
    int32_t AddRef() { return DoAddRef(); }
    int32_t Release() { return DoRelease(); }

protected:
    virtual int32_t DoAddRef() = 0;
    virtual int32_t DoRelease() = 0;
};
}  // namespace detail

template <class I>
class InterfaceBaseNoRef : public detail::NoRefCounter<I, std::is_base_of_v<IFace, I>> {
public:
    InterfaceBaseNoRef() = default;
    InterfaceBaseNoRef(const InterfaceBaseNoRef&) = delete;
    InterfaceBaseNoRef& operator=(const InterfaceBaseNoRef&) = delete;
    virtual ~InterfaceBaseNoRef() = default;

    int32_t RefCount() const { return m_count.load(); }
    void SetOwner(IFace* owner) { m_owner = owner; }

protected:
    virtual void Start() {}
    virtual void Stop() {}

    int32_t DoAddRef() final {
        int32_t n = ++m_count;
        if (n == 1) Start();
        return m_owner ? m_owner->AddRef() : n;
    }

    int32_t DoRelease() final {
        if (m_owner) m_owner->Release();
        int32_t n = --m_count;
        if (n == 0) Stop();
        return n;
    }

private:
    IFace* m_owner = nullptr;
    std::atomic<int32_t> m_count{0};
};
