// The object table: lookups by name, walk order, removal of finished objects,
// hand-over of voices, broadcasts and the draw list.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/film/objects/ObjectTable.h"
#include "common/IFaceHolder.h"

namespace {

using FILM::objectBase;
using FILM::ObjectTable;

// Shared log for every Probe: each call appends "tag: what", and tests drain it with Take so each
// check sees only the calls made since the last one.
struct Journal {
    std::vector<std::string> lines;
    // The thread on which each object (by tag) was destroyed.
    std::map<std::string, std::thread::id> goneOn;
};

// An object that writes its calls (and its destruction) into a journal.
class Probe final : public objectBase {
public:
    // The speed is fixed at 1.0, so only the window and priority vary between probes.
    Probe(Journal* j, std::string tag, uint32_t start, uint32_t end)
        : objectBase(start, 1.0f, end), m_j(j), m_tag(std::move(tag)) {}
    int32_t Render() override { return Note("render"), 1; }
    void Update(uint32_t f) override { Note("update " + std::to_string(f)); }
    bool Pause(uint32_t f) override { return Note("pause " + std::to_string(f)), true; }
    // Logs the call, then hands it to the base class so the object's own speed still changes.
    bool SetSpeed(float s) override { return Note("speed " + std::to_string(int(s))), objectBase::SetSpeed(s); }
    void Seek(uint64_t f) override { Note("seek " + std::to_string(f)); }
    // The name is narrowed one code unit at a time, which keeps ASCII names such as "BGS3" intact;
    // the cast holds because these tests only put Probes in the table.
    void CopyVoicesTo(objectBase* target, const char16_t* name) override {
        std::string narrow;
        for (const char16_t* c = name; *c; ++c) narrow.push_back(char(*c));
        Note("voices to " + static_cast<Probe*>(target)->m_tag + " as " + narrow);
    }
    // Exposes the base's scale so a test can confirm that the SetOrigin broadcast reached an
    // object.
    float OriginScale() const { return m_scale; }

protected:
    // Protected, so a probe dies only when its last reference is released; the recorded thread id
    // shows which thread did the release.
    ~Probe() override {
        Note("gone");
        m_j->goneOn[m_tag] = std::this_thread::get_id();
    }

private:
    void Note(const std::string& what) { m_j->lines.push_back(m_tag + ": " + what); }
    Journal* m_j;
    std::string m_tag;
};

class ObjectTableTest : public testing::Test {
protected:
    Probe* Make(const char* tag, uint32_t start = 0, uint32_t end = 100, int priority = 0) {
        auto* p = new Probe(&journal, tag, start, end);
        p->SetPriority(priority);
        return p;
    }
    // Adds an object the table alone holds.
    Probe* Put(const char16_t* name, const char* tag, uint32_t start = 0, uint32_t end = 100, int priority = 0) {
        Probe* p = Make(tag, start, end, priority);
        EXPECT_TRUE(table.Add(name, p));
        return p;
    }
    std::vector<std::string> Take() { return std::exchange(journal.lines, {}); }
    // The order in which the draw list draws.
    std::vector<std::string> Drawn() {
        // Cleared first so the result holds only the render lines of this draw.
        journal.lines.clear();
        table.GetDrawList()->Render();
        return Take();
    }

    Journal journal;
    ObjectTable table;
};

TEST_F(ObjectTableTest, RepeatedNamesKeepInsertionOrderAndFindGivesTheOldest) {
    Probe* first = Put(u"Z", "z1");
    Put(u"Z", "z2");
    Put(u"BGS9", "bgs9");
    Put(u"BGS10", "bgs10");
    EXPECT_EQ(table.Find(u"Z"), first);
    EXPECT_EQ(table.Find(u"BGS1"), nullptr) << "exact names only";
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_FALSE(table.Add(u"X", nullptr));
    EXPECT_EQ(table.Count(), 4u);

    // Broadcasts walk in name order by code unit: BGS10, BGS9, Z (oldest first).
    table.Update(7);
    // "BGS10" sorts before "BGS9" because '1' < '9', and the two "Z" entries follow in the order
    // they were added.
    EXPECT_EQ(Take(), (std::vector<std::string>{"bgs10: update 7", "bgs9: update 7", "z1: update 7", "z2: update 7"}));
    table.Pause(3);
    table.SetSpeed(4);
    table.Seek(12);
    // Four objects times three logged broadcasts gives 12 lines; SetOrigin is not overridden, so
    // it logs nothing.
    EXPECT_EQ(Take().size(), 12u);
    table.SetOrigin(1, 2, 0.75f);
    EXPECT_FLOAT_EQ(static_cast<Probe*>(table.Find(u"BGS9"))->OriginScale(), 0.75f);
}

TEST_F(ObjectTableTest, DrawListHoldsActiveUnfinishedObjectsByPriorityThenName) {
    Put(u"BGS9", "bgs9", 0, 100, 1000);
    Put(u"BGS10", "bgs10", 0, 100, 1000);
    Put(u"Z", "fade", 0, 100, 7500);
    Put(u"BGS11", "later", 50, 100, 1000);
    Put(u"BGS12", "done", 0, 10, 1000);
    // At frame 20 "later" has not started (start 50) and "done" has finished (end 10), so neither
    // is drawn; "fade" at priority 7500 is drawn last.
    ASSERT_TRUE(table.BuildDrawList(20));
    // Equal priorities draw in name order, so BGS9 is drawn over BGS10.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"bgs10: render", "bgs9: render", "fade: render"}));
    table.BuildDrawList(60);
    // At frame 60 "later" joins the priority-1000 group and takes its name-order place between
    // BGS10 and BGS9.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"bgs10: render", "later: render", "bgs9: render", "fade: render"}));
}

TEST_F(ObjectTableTest, FinishedObjectsLeaveOnePerCallAndPassTheirVoicesToTheBackground) {
    Put(u"BGS1", "a", 0, 10);
    Put(u"BGS2", "b", 0, 10);
    Put(u"BGS3", "newest", 0, 100);
    Put(u"Z", "fade", 0, 10);
    table.BuildDrawList(5);
    EXPECT_EQ(Drawn().size(), 4u);
    Take();

    // Three objects are finished at frame 10, but only one leaves per call; the number 3 makes
    // BGS3 the receiver of the voices.
    table.RemoveFinished(10, 3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a: voices to newest as BGS3", "a: gone"}))
        << "with the deferred release thread stopped, the table's reference goes at once";
    EXPECT_EQ(journal.goneOn["a"], std::this_thread::get_id());
    EXPECT_EQ(table.Find(u"BGS1"), nullptr);
    // Those still waiting are no longer drawn.
    table.BuildDrawList(10);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"newest: render"}));
    table.RemoveFinished(10, 3);
    table.RemoveFinished(10, 7);  // no BGS7: the fade leaves without passing voices
    EXPECT_EQ(Take(), (std::vector<std::string>{"b: voices to newest as BGS3", "b: gone", "fade: gone"}));
    // Every finished object has gone, so a further call does nothing and only "newest" remains.
    table.RemoveFinished(10, 3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(table.Count(), 1u);

    // An object whose number names itself hands its voices to itself.
    Put(u"BGS4", "self", 0, 20);
    // The number 4 picks BGS4, which is the finishing object itself.
    table.RemoveFinished(20, 4);
    EXPECT_EQ(Take(), (std::vector<std::string>{"self: voices to self as BGS4", "self: gone"}));
}

TEST_F(ObjectTableTest, ObjectsLeaveThroughTheDeferredReleaseThread) {
    // With the release thread running, objects leaving the table are destroyed off the test
    // thread.
    ASSERT_TRUE(FILM::objDelete::Instance().Start());
    // The holder keeps its own reference, so the table giving up its reference leaves "kept"
    // alive.
    IFaceHolder<Probe> kept(Make("kept"));
    table.Add(u"BGS1", kept.Get());
    Put(u"BGS2", "finished", 0, 10);
    Put(u"Z", "fade");
    table.BuildDrawList(5);
    table.RemoveFinished(10, 0);
    FILM::objDelete::Instance().Flush();
    EXPECT_EQ(Take(), (std::vector<std::string>{"finished: gone"}))
        << "last frame's draw list does not keep it alive on this thread";
    EXPECT_NE(journal.goneOn["finished"], std::this_thread::get_id()) << "destroyed on the deferred release thread";

    // Clear removes unfinished objects too; "kept" survives only because of its holder.
    ASSERT_TRUE(table.Clear());
    FILM::objDelete::Instance().Flush();
    EXPECT_EQ(Take(), (std::vector<std::string>{"fade: gone"}));
    EXPECT_NE(journal.goneOn["fade"], std::this_thread::get_id());
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(kept->RefCount(), 1) << "the table gave up exactly its own reference";
    // Stopped again because the test at 709 expects releases to happen at once on the calling
    // thread.
    FILM::objDelete::Instance().Stop();
}

}  // namespace
