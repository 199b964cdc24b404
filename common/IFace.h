#pragma once
// Root of every interface handed across module and library boundaries.
// Operations are virtual and keep their slot order: AddRef, Release, then the
// derived interface's own operations.

#include <cstdint>

struct IFace {
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IFace() = default;
};
