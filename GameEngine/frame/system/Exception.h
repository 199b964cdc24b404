#pragma once
// The exceptions that file and resource code throws. They are thrown by value
// and caught by type: the class alone carries the meaning, so every throw leaves
// the number 0 and the message empty unless it has something useful to add.

#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    Exception() = default;
    Exception(uint32_t number, std::u16string message) : m_number(number), m_message(std::move(message)) {}

    uint32_t GetNumber() const { return m_number; }
    const std::u16string& GetMessage() const { return m_message; }
    const char* what() const noexcept override { return Name(); }
    // The class name, for trace lines.
    virtual const char* Name() const noexcept { return "Exception"; }

private:
    uint32_t m_number = 0;
    std::u16string m_message;
};

#define ML_DECLARE_EXCEPTION(Class, Base)                                   \
    class Class : public Base {                                             \
    public:                                                                 \
        using Base::Base;                                                   \
        const char* Name() const noexcept override { return #Class; }      \
    }

// A resource cannot be found, loaded or locked.
ML_DECLARE_EXCEPTION(ResourceNotFoundException, Exception);
// 16 bytes do not begin with the file-header signature.
ML_DECLARE_EXCEPTION(NotCorvaneFileHeaderException, Exception);
// A file cannot be opened.
ML_DECLARE_EXCEPTION(CanNotOpenFileException, Exception);
// A mutex cannot be created (the name keeps its historical spelling).
ML_DECLARE_EXCEPTION(CanNotOpenMutexExpection, Exception);
// A byte reader ran out of input.
ML_DECLARE_EXCEPTION(UTFDataEmptyException, Exception);
// Text decoding got no data.
ML_DECLARE_EXCEPTION(CanNotDecodeUTFDataException, Exception);
// Pictures that cannot be decoded.
ML_DECLARE_EXCEPTION(loadPNGException, Exception);
ML_DECLARE_EXCEPTION(loadBMPException, Exception);

namespace PACKFILE {
// A pack cannot be found or its index cannot be read.
ML_DECLARE_EXCEPTION(PackFileException, Exception);
// A name is not in a pack index.
ML_DECLARE_EXCEPTION(FileNotFoundException, Exception);
// The end entry of a pack index was reached.
ML_DECLARE_EXCEPTION(FileIndexLastException, Exception);
}  // namespace PACKFILE

#undef ML_DECLARE_EXCEPTION
