/*
 * Each callback appends its verb and the module's name to the shared CallLog, so modules that
 * share one log record the order the graphic base calls them in. Each callback returns the
 * matching public result field, 1 unless a test changes it, and OnResetDevice also keeps its
 * device in lastDevice.
 */
#pragma once
// A render module that records its calls into a shared log and answers with
// results chosen by the test.

#include <string>
#include <vector>

#include "common/DXGraphicModule.h"
#include "common/InterfaceBase.h"

struct CallLog {
    std::vector<std::string> calls;
};

class RecordingModule final : public InterfaceBase<DXGraphicModule> {
public:
    RecordingModule(CallLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}

    int32_t OnLostDevice() override { return Note("lost", lostResult); }
    int32_t OnResetDevice(IGfxDevice* device) override {
        lastDevice = device;
        return Note("reset", resetResult);
    }
    int32_t PreRender() override { return Note("pre", preResult); }
    int32_t Render() override { return Note("render", renderResult); }
    int32_t PostRender() override { return Note("post", postResult); }

    int32_t lostResult = 1, resetResult = 1, preResult = 1, renderResult = 1, postResult = 1;
    IGfxDevice* lastDevice = nullptr;

private:
    int32_t Note(const char* what, int32_t result) {
        m_log->calls.push_back(std::string(what) + " " + m_name);
        return result;
    }
    // Not owned; the log must outlive the module, since every callback writes to it.
    CallLog* m_log;
    std::string m_name;
};
