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
