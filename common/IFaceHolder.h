#pragma once
// Owning pointer to an interface: adds a reference on Assign, releases on Reset
// and on destruction. Not thread-safe itself.

#include <cstdint>
#include <utility>

template <class I>
class IFaceHolder {
public:
    IFaceHolder() = default;
    explicit IFaceHolder(I* p) { Assign(p); }
    IFaceHolder(const IFaceHolder& o) { Assign(o.m_p); }
    IFaceHolder(IFaceHolder&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    IFaceHolder& operator=(const IFaceHolder& o) {
        Assign(o.m_p);
        return *this;
    }
    IFaceHolder& operator=(IFaceHolder&& o) noexcept {
        if (this != &o) Attach(std::exchange(o.m_p, nullptr));
        return *this;
    }
    ~IFaceHolder() { Reset(); }

    // Holds p with a reference of its own (safe when p is already held).
    void Assign(I* p) {
        I* old = m_p;
        m_p = p;
        if (p) p->AddRef();
        if (old) old->Release();
    }
    // Takes over a reference the caller already owns.
    void Attach(I* p) {
        I* old = m_p;
        m_p = p;
        if (old) old->Release();
    }
    // Gives up the pointer without releasing it.
    I* Detach() { return std::exchange(m_p, nullptr); }
    int32_t Reset() {
        if (!m_p) return 0;
        I* p = std::exchange(m_p, nullptr);
        return p->Release();
    }
    I* Get() const { return m_p; }
    bool IsNull() const { return m_p == nullptr; }
    // Out-parameter for functions that return a new reference; the holder must be empty.
    I** Address() { return &m_p; }
    I* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    I* m_p = nullptr;
};
