#include "GameEngine/frame/files/StreamEngine.h"

#include <algorithm>

#include "platform/core/Diagnostics.h"
#include "GameEngine/frame/files/StreamFile.h"

CStreamEngine& GetStreamEngine() {
    static CStreamEngine engine;
    return engine;
}

CStreamEngine::~CStreamEngine() { Stop(); }

bool CStreamEngine::StartEngine() {
    SetPriority(kThreadPriorityTimeCritical);
    return Start();
}

bool CStreamEngine::Stop() {
    if (!IsStarted()) return false;
    PostMessage(kStreamMsgQuit);
    Join(kInfinite);
    // Streams registered after the quit message never reached the list: drop
    // the references their messages carried.
    DropQueuedMessages();
    m_entries.clear();
    m_count = 0;
    return true;
}

void CStreamEngine::DropQueuedMessages() {
    ThreadMsg msg;
    while (Queue()->Peek(&msg))
        if (msg.message == kStreamMsgAdd) reinterpret_cast<StreamFileBase*>(msg.lParam)->Release();
}

bool CStreamEngine::Register(StreamFileBase* stream) {
    if (!stream || !IsRunning()) return false;
    if (!stream->MarkRegistered()) return true;
    stream->AddRef();  // travels with the message
    stream->SetEngine(this);
    if (!PostMessage(kStreamMsgAdd, 0, reinterpret_cast<intptr_t>(stream))) {
        stream->SetEngine(nullptr);
        stream->Release();
        return false;
    }
    return true;
}

void CStreamEngine::Unregister(StreamFileBase* stream) {
    stream->SetEngine(nullptr);
    PostMessage(kStreamMsgRemove, 0, reinterpret_cast<intptr_t>(stream));
}

void CStreamEngine::UnregisterAll() { PostMessage(kStreamMsgRemoveAll); }

void CStreamEngine::Wake() {
    if (!m_wakePending.exchange(true)) PostMessage(kStreamMsgWake);
}

bool CStreamEngine::Handle(const ThreadMsg& msg) {
    switch (msg.message) {
    case kStreamMsgQuit:
        return true;
    case kStreamMsgAdd: {
        auto* stream = reinterpret_cast<StreamFileBase*>(msg.lParam);
        Entry e{16, {}};
        e.stream.Attach(stream);  // the message's reference becomes the entry's
        m_entries.push_back(std::move(e));
        break;
    }
    case kStreamMsgRemove: {
        auto* stream = reinterpret_cast<StreamFileBase*>(msg.lParam);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->stream.Get() == stream) {
                m_entries.erase(it);
                DebugPrintf(u"ファイル削除\n");
                break;
            }
        }
        break;
    }
    case kStreamMsgRemoveAll:
        m_entries.clear();
        break;
    default:
        break;
    }
    m_count = m_entries.size();
    return false;
}

uint32_t CStreamEngine::Run() {
    for (;;) {
        // Wake-ups posted from here on are new work; earlier ones are covered
        // by this pass.
        m_wakePending = false;
        bool refilled = false, credited = false;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            IFaceHolder<StreamFileBase> hold(m_entries[i].stream);
            Entry& e = m_entries[i];
            // Read without the stream's fill lock: whoever clears the end flag
            // (a seek) wakes the thread after doing so, so a stale look here is
            // followed by another pass.
            if (hold->IsAtEnd()) continue;
            if (e.credit > 15) {
                if (hold->Refill(kRefillMost)) {
                    e.credit = e.credit - 16 + hold->GetWeight();
                    refilled = true;
                }
            } else {
                e.credit += hold->GetWeight();
                credited = true;
            }
        }
        if (!refilled && credited) SkipCreditPasses();
        ThreadMsg msg;
        if (!refilled && !credited && GetMessage(&msg) && Handle(msg)) return 0;
        while (PeekMessage(&msg))
            if (Handle(msg)) return 0;
    }
}

void CStreamEngine::SkipCreditPasses() {
    // The passes before the first of the waiting streams earns a turn would
    // refill nothing: give every waiting stream their credit at once.
    int32_t passes = INT32_MAX;
    for (const Entry& e : m_entries)
        if (e.credit <= 15 && !e.stream->IsAtEnd()) {
            const int32_t weight = std::max(e.stream->GetWeight(), 1);
            passes = std::min(passes, (16 - e.credit + weight - 1) / weight);
        }
    if (passes == INT32_MAX) return;
    for (Entry& e : m_entries)
        if (e.credit <= 15 && !e.stream->IsAtEnd()) e.credit += passes * e.stream->GetWeight();
}
