/*
 * Runs one worker thread that releases or deletes objects posted to its queue, in posting order.
 * When the thread is not active, the caller does the work itself. Start, Stop and Post share
 * m_postLock, so the active flag and the queue change together. Stop posts kMsgStop and then
 * joins, so everything queued before it is handled first. Flush posts a marker and waits on
 * m_flushed, which Run sets when it reaches that marker.
 */
#include "GameEngine/film/objdelete/ObjDelete.h"

namespace FILM {

objDelete& objDelete::Instance() {
    // Function-local static built on the first call; its destructor runs Stop when the program
    // ends.
    static objDelete instance;
    return instance;
}

objDelete::~objDelete() { Stop(); }

bool objDelete::Start() {
    CriticalSectionLock lock(m_postLock);
    if (m_active) return false;
    if (!Thread::Start()) return false;
    m_active = true;
    return true;
}

void objDelete::Stop() {
    {
        CriticalSectionLock lock(m_postLock);
        if (!m_active) return;
        m_active = false;
        Thread::PostMessage(kMsgStop);
    }
    // Joined after the lock is dropped, so posters waiting on m_postLock see the inactive flag at
    // once rather than after the whole drain.
    Join();
}

bool objDelete::Post(uint32_t message, intptr_t object) {
    CriticalSectionLock lock(m_postLock);
    return m_active && Thread::PostMessage(message, 0, object);
}

bool objDelete::PostRelease(IFace* object) {
    if (!object) return false;
    // A failed post means the release happens here, so the caller's reference is given up either
    // way.
    if (!Post(kMsgRelease, reinterpret_cast<intptr_t>(object))) object->Release();
    return true;
}

bool objDelete::PostDelete(deletableObj* object) {
    if (!object) return false;
    if (!Post(kMsgDelete, reinterpret_cast<intptr_t>(object))) delete object;
    return true;
}

void objDelete::Flush() {
    CriticalSectionLock flushLock(m_flushLock);
    // m_flushLock keeps a second flusher from consuming or resetting the event while this one
    // waits.
    if (!Post(kMsgFlush, 0)) return;
    m_flushed.Wait();
    m_flushed.Reset();
}

uint32_t objDelete::Run() {
    ThreadMsg msg;
    for (;;) {
        if (!GetMessage(&msg)) continue;  // a quit or failed read is ignored
        switch (msg.message) {
        case kMsgStop:
            return 0;
        case kMsgFlush:
            m_flushed.Set();
            break;
        case kMsgRelease:
            if (msg.lParam) reinterpret_cast<IFace*>(msg.lParam)->Release();
            break;
        case kMsgDelete:
            delete reinterpret_cast<deletableObj*>(msg.lParam);
            break;
        default:
            break;
        }
    }
}

}  // namespace FILM
