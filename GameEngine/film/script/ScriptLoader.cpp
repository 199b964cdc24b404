/*
 * Reads a script file whole, hands its bytes to the parser and finds the first line that is not
 * text, then turns load and content problems into messages. LoadScript builds the path, opens the
 * file and passes it to LoadScriptFile, which checks the size, reads the file and calls
 * ParseScriptBytes. Every error leaves *nonTextLine at 0.
 */
#include "GameEngine/film/script/ScriptLoader.h"

#include <new>
#include <vector>

#include "GameEngine/film/script/ScriptPath.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/frame/files/GameFile.h"
#include "platform/core/Format.h"

namespace FILM {

size_t ParseScriptBytes(const uint8_t* data, size_t size, const ScriptFormat& format, ScriptParser& parser) {
    // ANSI scripts are parsed from the raw bytes and then scanned; a null pointer is scanned as
    // empty.
    if (!format.unicode) {
        parser.ParseScriptA(data, size);
        const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
        const size_t at = FindNonTextAnsi(bytes);
        return at == kTextOk ? 0 : LineOfPosition(bytes, at);
    }
    size_t at = kTextOk;
    // Unicode scripts are decoded first; at receives the position of the first non-text character
    // in the decoded text.
    const std::u16string text = DecodeScriptText(data, size, &at);
    if (format.english) parser.ParseScriptEng(text.data(), text.size());
    else parser.ParseScriptW(text.data(), text.size());
    // 0 means every character was text; otherwise the result is the line holding that position.
    return at == kTextOk ? 0 : LineOfPosition(text, at);
}

ScriptLoadError LoadScriptFile(IFile* file, const ScriptFormat& format, ScriptParser& parser, size_t* nonTextLine) {
    if (nonTextLine) *nonTextLine = 0;
    if (!file) return ScriptLoadError::NotFound;
    const uint64_t size = file->GetSize();
    // UINT64_MAX is taken as a failed size query, and sizes above kMaxScriptBytes are refused the
    // same way.
    if (size == UINT64_MAX || size > kMaxScriptBytes) return ScriptLoadError::NoSize;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return ScriptLoadError::NoSize;
    }
    // An empty file skips the read and is parsed as empty; a short read fails.
    if (size && file->Read(buffer.data(), static_cast<uint32_t>(size)) != size) return ScriptLoadError::ReadFailed;
    const size_t line = ParseScriptBytes(buffer.data(), buffer.size(), format, parser);
    if (nonTextLine) *nonTextLine = line;
    return ScriptLoadError::None;
}

ScriptLoadError LoadScript(std::u16string_view scriptFolder, std::u16string_view name, const ScriptFormat& format,
                           ScriptParser& parser, size_t* nonTextLine) {
    if (nonTextLine) *nonTextLine = 0;
    std::u16string path;
    // A name the path cannot be built from gives BadName before any file is opened.
    if (!MakeScriptPath(scriptFolder, name, format.english, &path)) return ScriptLoadError::BadName;
    IFile* file = OpenGameFile(path.c_str());
    if (!file) return ScriptLoadError::NotFound;
    const ScriptLoadError result = LoadScriptFile(file, format, parser, nonTextLine);
    // The file is released whatever the load's result.
    file->Release();
    return result;
}

std::u16string ScriptLoadMessage(ScriptLoadError error, std::u16string_view name, bool english) {
    // BadName and NotFound share a message, as do NoSize and ReadFailed; None gives an empty
    // string.
    switch (error) {
    case ScriptLoadError::None:
        return {};
    case ScriptLoadError::BadName:
    case ScriptLoadError::NotFound:
        return english ? Format(u"Unable to open script file %s.\n", name)
                       : Format(u"スクリプトファイル「%s」を開くことができません。\n", name);
    case ScriptLoadError::NoSize:
    case ScriptLoadError::ReadFailed:
        return english ? Format(u"Unable to load script file %s.\n", name)
                       : Format(u"スクリプトファイル「%s」のサイズの取得に失敗しました。\n", name);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::u16string ScriptContentMessage(const ScriptContent& content, std::u16string_view name, bool english) {
    // The checks run in this order and only the first problem is reported. A file with no commands
    // gets that message even if it also has a non-text line.
    if (content.commands == 0)
        return english ? Format(u"The script file %s holds no commands; it is empty or damaged.\n", name)
                       : Format(u"スクリプトファイル「%s」にコマンドがありません。空か、壊れています。\n", name);
    if (content.nonTextLine)
        return english ? Format(u"The script file %s is damaged: line %d is not text in the script's encoding.\n", name,
                                int64_t(content.nonTextLine))
                       : Format(u"スクリプトファイル「%s」が壊れています。%d行目がスクリプトの文字コードのテキストではありません。\n",
                                name, int64_t(content.nonTextLine));
    if (content.knownCommands == 0)
        return english ? Format(u"The script file %s holds no command the engine knows; it is damaged or not a script.\n",
                                name)
                       : Format(u"スクリプトファイル「%s」にエンジンの知っているコマンドがありません。壊れているか、スクリプトではありません。\n",
                                name);
    if (content.cutAtEnd)
        return english ? Format(u"The script file %s ends inside a command; the commands before it are played.\n", name)
                       : Format(u"スクリプトファイル「%s」がコマンドの途中で終わっています。それより前のコマンドを実行します。\n",
                                name);
    // The result is empty when nothing is wrong.
    return {};
}

}  // namespace FILM
