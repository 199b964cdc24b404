#include "GameEngine/frame/system/ProblemReport.h"

#include <cstdio>
#include <string>

#include "GameEngine/frame/system/ErrorLog.h"
#include "platform/core/Text.h"

void ReportProblem(std::u16string_view line) {
    std::string text = WideToUtf8(line);
    std::fprintf(stderr, "meridalune: %s\n", text.c_str());
    ErrorLogWrite(line);
}

void ReportSettingsFileProblem(std::u16string_view what, std::u16string_view path, size_t maxBytes) {
    if (path.empty())
        ReportProblemf(u"the engine settings name no %s settings file", what);
    else
        ReportProblemf(u"the %s settings file %s is missing, damaged or longer than %d bytes", what, path,
                       static_cast<int>(maxBytes));
}
