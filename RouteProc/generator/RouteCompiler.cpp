// Build-time compiler of the route files: reads RouteProc/data/routeNN.route,
// checks them, derives every backward rule and every back-link store from the
// forward graph, and writes the constant tables as C++.
//
// Route file format (one route per file, '#' starts a comment):
//   route <number> story <1-6> code <SS_BB> [opening <entry>]
//   keeplog                      backward moves into story 4 keep the back log
//   backorder <route>...         order of the route back-link tests at scene 0
//   linkelse <scene> <from>      stepping back from <scene> with a back-link that
//                                names none of its predecessors (0 when it was
//                                never written) undoes the flags of <from>
//   <index> <label> <point|-> <rule>      one record per scene, in table order
//
// Rule words (run in order; tests take their branches as one word or "( ... )"):
//   .  N  R:N      go to the next scene, scene N, or route R scene N
//                  suffix ~ jumps in clearing mode, ^ stores the route back-link,
//                  * stores the target scene's back-link where nothing reads it
//   +NNN           set decision flag NNN       !LABEL[V]  set a replay unlock
//   clearlog  routeend  ending N  finish  finish-keep
//   pick3 a b c    pick 0 / 1 / other       pick0 a b   pick 0 / other
//   pick1 a b      pick 1 / other           flag NNN a b   set / clear
//   feel a b       "001" > "002" / not      thresh a b     above / not
//   link V a b     this scene's back-link equals V / not
// A move into a route of the next story clears the back log and sets the
// route end before its other steps; a store of the target's back-link is added
// to every move into a scene that steps back by its back-link.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "route compiler: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// ---- Rule syntax tree ------------------------------------------------------

struct Item;
using Seq = std::vector<Item>;

enum class ItemKind { SetFlag, Unlock, ClearLog, RouteEnd, Ending, Target, Finish, Test };
enum class TestKind { Pick3, Pick0, Pick1, Flag, Feel, Thresh, Link };

struct Item {
    ItemKind kind;
    std::string text;      // flag number or unlock label
    int value = 0;         // ending number, link value, finish: 1 clears the logo
    int route = -1, scene = -1;
    bool clearing = false, routeLink = false, sceneLink = false;
    TestKind test = TestKind::Pick3;
    std::vector<Seq> branches;
};

struct SceneRec {
    int index;
    std::string label;
    int point;
    Seq rule;
    std::string where;
};

struct RouteRec {
    int number = -1, story = 0, opening = -1;
    std::string code;
    bool keepLog = false;
    std::vector<int> backOrder;
    std::map<int, int> linkElse;  // scene -> the predecessor whose flags a stray back-link undoes
    std::vector<SceneRec> scenes;
    std::string file;
};

std::vector<RouteRec> g_routes;

// ---- Parsing ---------------------------------------------------------------

int ParseNumber(const std::string& t, const std::string& where) {
    if (t.empty() || t.find_first_not_of("-0123456789") != std::string::npos) Fail(where, "not a number: " + t);
    return std::atoi(t.c_str());
}

class Parser {
public:
    Parser(std::vector<std::string> tokens, int route, std::string where)
        : m_tokens(std::move(tokens)), m_route(route), m_where(std::move(where)) {}

    Seq ParseAll() {
        Seq s = ParseSeq();
        if (m_pos != m_tokens.size()) Fail(m_where, "unexpected '" + m_tokens[m_pos] + "'");
        return s;
    }

private:
    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    const std::string& Next() {
        if (AtEnd()) Fail(m_where, "rule ends too early");
        return m_tokens[m_pos++];
    }
    static int Number(const std::string& t, const std::string& where) { return ParseNumber(t, where); }

    Seq ParseSeq() {
        Seq s;
        while (!AtEnd() && m_tokens[m_pos] != ")") s.push_back(ParseItem());
        return s;
    }

    Seq ParseBranch() {
        if (!AtEnd() && m_tokens[m_pos] == "(") {
            ++m_pos;
            Seq s = ParseSeq();
            if (Next() != ")") Fail(m_where, "missing ')'");
            return s;
        }
        Item it = ParseItem();
        if (it.kind != ItemKind::Target && it.kind != ItemKind::Finish) Fail(m_where, "a bare branch must be a target");
        return Seq{it};
    }

    Item ParseItem() {
        std::string t = Next();
        Item it;
        auto test = [&](TestKind k, int n) {
            it.kind = ItemKind::Test;
            it.test = k;
            for (int i = 0; i < n; ++i) it.branches.push_back(ParseBranch());
            return it;
        };
        if (t == "pick3") return test(TestKind::Pick3, 3);
        if (t == "pick0") return test(TestKind::Pick0, 2);
        if (t == "pick1") return test(TestKind::Pick1, 2);
        if (t == "feel") return test(TestKind::Feel, 2);
        if (t == "thresh") return test(TestKind::Thresh, 2);
        if (t == "flag") {
            it.text = Next();
            Number(it.text, m_where);
            return test(TestKind::Flag, 2);
        }
        if (t == "link") {
            it.value = Number(Next(), m_where);
            return test(TestKind::Link, 2);
        }
        if (t == "clearlog") return Item{ItemKind::ClearLog, {}, 0, -1, -1, false, false, false, {}, {}};
        if (t == "routeend") return Item{ItemKind::RouteEnd, {}, 0, -1, -1, false, false, false, {}, {}};
        if (t == "finish") return Item{ItemKind::Finish, {}, 1, -1, -1, false, false, false, {}, {}};
        if (t == "finish-keep") return Item{ItemKind::Finish, {}, 0, -1, -1, false, false, false, {}, {}};
        if (t == "ending") {
            it.kind = ItemKind::Ending;
            it.value = Number(Next(), m_where);
            return it;
        }
        if (t[0] == '+') {
            it.kind = ItemKind::SetFlag;
            it.text = t.substr(1);
            if (it.text.size() != 3) Fail(m_where, "decision flags have three digits: " + t);
            Number(it.text, m_where);
            return it;
        }
        if (t[0] == '!') {
            it.kind = ItemKind::Unlock;
            it.text = t.substr(1);
            return it;
        }
        // A target.
        it.kind = ItemKind::Target;
        while (!t.empty() && (t.back() == '~' || t.back() == '^' || t.back() == '*')) {
            (t.back() == '~' ? it.clearing : t.back() == '^' ? it.routeLink : it.sceneLink) = true;
            t.pop_back();
        }
        if (t == ".") {
            it.route = m_route;
            it.scene = -2;  // resolved by the caller: the next scene
            return it;
        }
        auto colon = t.find(':');
        if (colon == std::string::npos) {
            it.route = m_route;
            it.scene = Number(t, m_where);
        } else {
            it.route = Number(t.substr(0, colon), m_where);
            it.scene = Number(t.substr(colon + 1), m_where);
        }
        return it;
    }

    std::vector<std::string> m_tokens;
    size_t m_pos = 0;
    int m_route;
    std::string m_where;
};

std::vector<std::string> Tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '(' || c == ')' || c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (c == '(' || c == ')') out.push_back(std::string(1, c));
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void ResolveNext(Seq& seq, int scene) {
    for (Item& it : seq) {
        if (it.kind == ItemKind::Target && it.scene == -2) it.scene = scene + 1;
        for (Seq& b : it.branches) ResolveNext(b, scene);
    }
}

RouteRec ReadRoute(const std::string& file) {
    std::ifstream in(file);
    if (!in) Fail(file, "cannot open");
    RouteRec r;
    r.file = file;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = file + ":" + std::to_string(lineNo);
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        auto tokens = Tokenize(line);
        if (tokens.empty()) continue;
        if (tokens[0] == "route") {
            for (size_t i = 2; i + 1 < tokens.size(); i += 2) {
                if (tokens[i] == "story") r.story = std::atoi(tokens[i + 1].c_str());
                else if (tokens[i] == "code") r.code = tokens[i + 1];
                else if (tokens[i] == "opening") r.opening = std::atoi(tokens[i + 1].c_str());
                else Fail(where, "unknown route field " + tokens[i]);
            }
            if (tokens.size() < 2) Fail(where, "route line without a number");
            r.number = std::atoi(tokens[1].c_str());
            continue;
        }
        if (tokens[0] == "keeplog") {
            r.keepLog = true;
            continue;
        }
        if (tokens[0] == "linkelse") {
            if (tokens.size() != 3) Fail(where, "linkelse takes a scene and a predecessor");
            r.linkElse[ParseNumber(tokens[1], where)] = ParseNumber(tokens[2], where);
            continue;
        }
        if (tokens[0] == "backorder") {
            for (size_t i = 1; i < tokens.size(); ++i) r.backOrder.push_back(std::atoi(tokens[i].c_str()));
            continue;
        }
        if (tokens.size() < 3) Fail(where, "a scene record needs index, label and point");
        SceneRec s;
        s.where = where;
        s.index = std::atoi(tokens[0].c_str());
        s.label = tokens[1];
        s.point = tokens[2] == "-" ? -1 : std::atoi(tokens[2].c_str());
        if (s.index != static_cast<int>(r.scenes.size())) Fail(where, "scene records must be numbered in order");
        s.rule = Parser(std::vector<std::string>(tokens.begin() + 3, tokens.end()), r.number, where).ParseAll();
        ResolveNext(s.rule, s.index);
        r.scenes.push_back(std::move(s));
    }
    if (r.number < 0 || r.story < 1 || r.code.size() != 5) Fail(file, "missing or bad route line");
    for (const auto& [scene, from] : r.linkElse)
        if (scene < 0 || scene >= static_cast<int>(r.scenes.size())) Fail(file, "linkelse names no scene of the route");
    return r;
}

// ---- Names -----------------------------------------------------------------

std::string Folder(const RouteRec& r) { return r.code.substr(0, 2); }
std::string Hyphen(const RouteRec& r) { return r.code.substr(0, 2) + "-" + r.code.substr(3); }
std::string Display(const RouteRec& r, int scene) { return Hyphen(r) + "-" + r.scenes[scene].label; }
std::string PathOf(const RouteRec& r, int scene) { return Folder(r) + "/" + Display(r, scene); }
std::string Joined(const RouteRec& r) { return r.code.substr(0, 2) + r.code.substr(3); }
std::string SceneLinkName(const RouteRec& r, int scene) { return "BS" + Joined(r) + r.scenes[scene].label; }
std::string RouteLinkName(const RouteRec& r) { return "BS" + Joined(r); }
std::string UnlockName(const RouteRec& r, const std::string& label) { return "REP" + r.code + "_" + label; }

// ---- The forward graph -----------------------------------------------------

struct Edge {
    int fromRoute, fromScene;
    std::vector<std::string> flags;  // decision flags set on the way
    bool routeLink;
};

using Key = std::pair<int, int>;
std::map<Key, std::vector<Edge>> g_preds;  // direct predecessors

void CollectEdges(int route, int scene, const Seq& seq, std::vector<std::string> flags) {
    for (const Item& it : seq) {
        if (it.kind == ItemKind::SetFlag) flags.push_back(it.text);
        if (it.kind == ItemKind::Target) {
            if (it.route < 0 || it.route >= static_cast<int>(g_routes.size()))
                Fail(g_routes[route].scenes[scene].where, "no such route");
            const RouteRec& to = g_routes[it.route];
            if (it.scene < 0 || it.scene >= static_cast<int>(to.scenes.size()))
                Fail(g_routes[route].scenes[scene].where, "target outside its table");
            // Two ways from one scene into the same target count as one predecessor.
            auto& preds = g_preds[{it.route, it.scene}];
            bool known = false;
            for (const Edge& e : preds)
                if (e.fromRoute == route && e.fromScene == scene) {
                    if (e.flags != flags) Fail(g_routes[route].scenes[scene].where, "two ways into one scene set different flags");
                    known = true;
                }
            if (!known) preds.push_back(Edge{route, scene, flags, it.routeLink});
        }
        if (it.kind == ItemKind::Test)
            for (const Seq& b : it.branches) CollectEdges(route, scene, b, flags);
    }
}

// The scenes a backward step from (route, scene) may lead to, with the flags to
// undo: the direct predecessors, except that a scene reached only from its
// route's opening steps back past the opening.
std::vector<Edge> EffectivePreds(int route, int scene) {
    const RouteRec& r = g_routes[route];
    auto it = g_preds.find({route, scene});
    if (it == g_preds.end()) return {};
    std::vector<Edge> preds = it->second;
    if (preds.size() == 1 && preds[0].fromRoute == route && preds[0].fromScene == r.opening && scene != r.opening) {
        std::vector<Edge> before = EffectivePreds(route, r.opening);
        for (Edge& e : before) e.flags.insert(e.flags.end(), preds[0].flags.begin(), preds[0].flags.end());
        return before;
    }
    return preds;
}

bool ReadsBackLink(int route, int scene) {
    auto preds = EffectivePreds(route, scene);
    return preds.size() > 1;
}

// ---- Step emission ---------------------------------------------------------

struct OutStep {
    std::string code;
    bool backward = false;
    int route = 0, value = 0, next = -1;
    std::string name;
};

class Emitter {
public:
    explicit Emitter(std::vector<OutStep>& steps) : m_steps(steps), m_first(static_cast<int>(steps.size())) {}
    int Add(const std::string& code, const std::string& name = {}, int value = 0, int route = 0, bool backward = false) {
        m_steps.push_back(OutStep{code, backward, route, value, -1, name});
        return static_cast<int>(m_steps.size()) - 1 - m_first;
    }
    void Patch(int local, int target) { m_steps[m_first + local].next = target; }
    int Here() const { return static_cast<int>(m_steps.size()) - m_first; }
    int First() const { return m_first; }

private:
    std::vector<OutStep>& m_steps;
    int m_first;
};

struct PathState {
    bool movedOn = false;  // the back log was cleared and the route end set
};

void Flush(Emitter& e, const RouteRec& r, std::vector<const Item*>& pending, PathState& st) {
    for (const Item* p : pending) {
        switch (p->kind) {
            case ItemKind::SetFlag: e.Add("SetFlag", p->text); break;
            case ItemKind::Unlock: e.Add("Unlock", UnlockName(r, p->text)); break;
            case ItemKind::ClearLog: e.Add("ClearBackLog"); st.movedOn = true; break;
            case ItemKind::RouteEnd: e.Add("SetRouteEnd"); break;
            case ItemKind::Ending: e.Add("Ending", {}, p->value); break;
            default: break;
        }
    }
    pending.clear();
}

void EmitTarget(Emitter& e, const RouteRec& r, const Item& t, const std::vector<const Item*>& pending,
                PathState st) {
    const RouteRec& to = g_routes[t.route];
    // Explicit moves on and endings first, then the stores, then the jump.
    for (const Item* p : pending) {
        if (p->kind == ItemKind::ClearLog) {
            e.Add("ClearBackLog");
            st.movedOn = true;
        }
        if (p->kind == ItemKind::RouteEnd) e.Add("SetRouteEnd");
        if (p->kind == ItemKind::Ending) e.Add("Ending", {}, p->value);
    }
    if (t.route != r.number && to.story > r.story && !st.movedOn) {
        e.Add("ClearBackLog");
        e.Add("SetRouteEnd");
    }
    if (ReadsBackLink(t.route, t.scene) || t.sceneLink) e.Add("StoreSceneLink", SceneLinkName(to, t.scene));
    if (t.routeLink) e.Add("StoreRouteLink", RouteLinkName(to));
    for (const Item* p : pending)
        if (p->kind == ItemKind::SetFlag) e.Add("SetFlag", p->text);
    for (const Item* p : pending)
        if (p->kind == ItemKind::Unlock) e.Add("Unlock", UnlockName(r, p->text));
    e.Add("Jump", {}, t.scene, t.route, t.clearing);
}

void EmitForward(Emitter& e, const RouteRec& r, int scene, const Seq& seq, PathState st) {
    std::vector<const Item*> pending;
    const std::string& where = r.scenes[scene].where;
    for (size_t i = 0; i < seq.size(); ++i) {
        const Item& it = seq[i];
        bool last = i + 1 == seq.size();
        switch (it.kind) {
            case ItemKind::SetFlag:
            case ItemKind::Unlock:
            case ItemKind::ClearLog:
            case ItemKind::RouteEnd:
            case ItemKind::Ending:
                pending.push_back(&it);
                break;
            case ItemKind::Target:
                if (!last) Fail(where, "a target must end its rule");
                EmitTarget(e, r, it, pending, st);
                return;
            case ItemKind::Finish:
                if (!last) Fail(where, "finish must end its rule");
                Flush(e, r, pending, st);
                e.Add("SetRouteEnd");
                e.Add("Finish", {}, it.value);
                return;
            case ItemKind::Test: {
                if (!last) Fail(where, "a test must end its rule");
                Flush(e, r, pending, st);
                // Tests jump to the branch after the first when they hold; the
                // fall-through branch comes first in the steps.
                std::vector<int> jumps;  // (step, branch)
                std::vector<int> branchOf;
                int fallBranch = 0;
                switch (it.test) {
                    case TestKind::Pick3:
                        jumps.push_back(e.Add("IfPick", {}, 0)), branchOf.push_back(0);
                        jumps.push_back(e.Add("IfPick", {}, 1)), branchOf.push_back(1);
                        fallBranch = 2;
                        break;
                    case TestKind::Pick0:
                        jumps.push_back(e.Add("IfPick", {}, 0)), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                    case TestKind::Pick1:
                        jumps.push_back(e.Add("IfPick", {}, 1)), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                    case TestKind::Flag:
                        jumps.push_back(e.Add("IfFlag", it.text)), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                    case TestKind::Feel:
                        jumps.push_back(e.Add("IfFeeling")), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                    case TestKind::Thresh:
                        jumps.push_back(e.Add("IfThreshold")), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                    case TestKind::Link:
                        if (!ReadsBackLink(r.number, scene)) Fail(where, "link test at a scene without a back-link");
                        jumps.push_back(e.Add("IfLinkEquals", SceneLinkName(r, scene), it.value)), branchOf.push_back(0);
                        fallBranch = 1;
                        break;
                }
                EmitForward(e, r, scene, it.branches[fallBranch], st);
                for (size_t j = 0; j < jumps.size(); ++j) {
                    e.Patch(jumps[j], e.Here());
                    EmitForward(e, r, scene, it.branches[branchOf[j]], st);
                }
                return;
            }
        }
    }
    Fail(where, "rule without an end");
}

// Clears the flags set on the way in: those of the one edge, or those of the
// edge whose scene the back-link holds. With a fallback edge, a back-link that
// holds none of the other edges' scenes undoes the fallback's flags; otherwise
// such a back-link undoes nothing.
void EmitUndo(Emitter& e, const std::string& link, const std::vector<Edge>& edges, const Edge* fallback) {
    if (edges.size() == 1) {
        for (const auto& f : edges[0].flags) e.Add("ClearFlag", f);
        return;
    }
    std::vector<std::pair<int, const Edge*>> tests;
    for (const Edge& ed : edges) {
        // Without a fallback only the edges that set flags need a test; with
        // one, every edge that undoes something else than the fallback does.
        bool needed = fallback ? ed.flags != fallback->flags : !ed.flags.empty();
        if (needed) tests.push_back({e.Add("IfLinkEquals", link, ed.fromScene), &ed});
    }
    if (tests.empty() && !fallback) return;
    if (fallback)
        for (const auto& f : fallback->flags) e.Add("ClearFlag", f);
    int skip = e.Add("Goto");
    std::vector<int> ends;
    for (auto& [step, ed] : tests) {
        e.Patch(step, e.Here());
        for (const auto& f : ed->flags) e.Add("ClearFlag", f);
        ends.push_back(e.Add("Goto"));
    }
    e.Patch(skip, e.Here());
    for (int s : ends) e.Patch(s, e.Here());
}

void EmitBackward(Emitter& e, const RouteRec& r, int scene) {
    std::vector<Edge> preds = EffectivePreds(r.number, scene);
    const std::string& where = r.scenes[scene].where;
    auto crossClear = [&](int fromRoute) {
        if (fromRoute != r.number && g_routes[fromRoute].story < r.story && !r.keepLog) e.Add("ClearBackLog");
    };
    const Edge* fallback = nullptr;
    if (auto it = r.linkElse.find(scene); it != r.linkElse.end()) {
        for (const Edge& p : preds)
            if (p.fromRoute == r.number && p.fromScene == it->second) fallback = &p;
        if (!fallback || preds.size() == 1) Fail(where, "linkelse names no other predecessor of several");
    }
    if (preds.empty()) {
        if (r.number == 0 && scene == 0) e.Add("Jump", {}, 0, 0, true);  // the story's first scene replays
        return;
    }
    if (preds.size() == 1) {
        const Edge& p = preds[0];
        crossClear(p.fromRoute);
        for (const auto& f : p.flags) e.Add("ClearFlag", f);
        e.Add("Jump", {}, p.fromScene, p.fromRoute, true);
        return;
    }
    std::string link = SceneLinkName(r, scene);
    std::map<int, std::vector<Edge>> byRoute;
    bool routeLinkForm = false;
    for (const Edge& p : preds) {
        byRoute[p.fromRoute].push_back(p);
        if (p.fromRoute != r.number && p.routeLink) routeLinkForm = true;
    }
    auto emitGroup = [&](int from, const std::vector<Edge>& edges) {
        crossClear(from);
        EmitUndo(e, link, edges, from == r.number ? fallback : nullptr);
        if (edges.size() == 1 && from != r.number)
            e.Add("Jump", {}, edges[0].fromScene, from, true);
        else
            e.Add("JumpStored", link, 0, from, true);
    };
    if (routeLinkForm) {
        std::vector<int> order = r.backOrder;
        if (order.empty() || scene != 0) {
            order.clear();
            for (auto& [from, _] : byRoute)
                if (from != r.number) order.push_back(from);
        }
        bool own = byRoute.count(r.number) != 0;
        int elseRoute = own ? r.number : order.back();
        std::vector<std::pair<int, int>> tests;  // step, route
        for (int from : order)
            if (from != elseRoute) tests.push_back({e.Add("IfLinkEquals", RouteLinkName(r), from), from});
        emitGroup(elseRoute, byRoute[elseRoute]);
        for (auto& [step, from] : tests) {
            e.Patch(step, e.Here());
            emitGroup(from, byRoute[from]);
        }
        return;
    }
    std::vector<Edge> ownEdges = byRoute[r.number];
    byRoute.erase(r.number);
    if (ownEdges.empty()) {
        if (byRoute.size() != 1) Fail(where, "entered from several routes without a route back-link");
        emitGroup(byRoute.begin()->first, byRoute.begin()->second);
        return;
    }
    std::vector<std::pair<int, const Edge*>> tests;
    std::set<int> ownValues;
    for (const Edge& p : ownEdges) ownValues.insert(p.fromScene);
    for (auto& [from, edges] : byRoute)
        for (const Edge& p : edges) {
            if (ownValues.count(p.fromScene)) Fail(where, "back-link value shared by two routes");
            tests.push_back({e.Add("IfLinkEquals", link, p.fromScene), &p});
        }
    emitGroup(r.number, ownEdges);
    for (auto& [step, p] : tests) {
        e.Patch(step, e.Here());
        emitGroup(p->fromRoute, std::vector<Edge>{*p});
    }
}

// ---- Output ----------------------------------------------------------------

std::string U16(const std::string& s) { return "u\"" + s + "\""; }

void Write(const std::string& outFile) {
    std::vector<OutStep> steps;
    struct SceneOut {
        std::string path, display;
        int point, fwdFirst, fwdCount, bwdFirst, bwdCount;
    };
    std::vector<SceneOut> scenes;
    std::set<std::string> paths;
    for (const RouteRec& r : g_routes) {
        for (size_t i = 0; i < r.scenes.size(); ++i) {
            int s = static_cast<int>(i);
            SceneOut so{PathOf(r, s), Display(r, s), r.scenes[i].point, 0, 0, 0, 0};
            if (!paths.insert(so.path).second) Fail(r.scenes[i].where, "path used twice: " + so.path);
            if ((s == r.opening) != (r.scenes[i].label == "OP1")) Fail(r.scenes[i].where, "the opening is labelled OP1");
            Emitter fw(steps);
            if (!r.scenes[i].rule.empty()) EmitForward(fw, r, s, r.scenes[i].rule, PathState{});
            so.fwdFirst = fw.First();
            so.fwdCount = fw.Here();
            Emitter bw(steps);
            EmitBackward(bw, r, s);
            so.bwdFirst = bw.First();
            so.bwdCount = bw.Here();
            scenes.push_back(so);
        }
    }
    std::ostringstream o;
    o << "// Generated from RouteProc/data by the route compiler. Do not edit.\n"
         "#include \"RouteProc/RouteTable.h\"\n\nnamespace plotweave {\nnamespace {\n\n";
    o << "const Step kSteps[] = {\n";
    for (const OutStep& s : steps) {
        o << "    {StepCode::" << s.code << ", " << (s.backward ? "true" : "false") << ", " << s.route << ", "
          << s.value << ", " << s.next << ", " << (s.name.empty() ? "nullptr" : U16(s.name)) << "},\n";
    }
    o << "};\n\nconst SceneEntry kScenes[] = {\n";
    for (const SceneOut& s : scenes) {
        o << "    {" << U16(s.path) << ", \"" << s.display << "\", " << s.point << ", {" << s.fwdFirst << ", "
          << s.fwdCount << "}, {" << s.bwdFirst << ", " << s.bwdCount << "}},\n";
    }
    o << "};\n\nconst RouteTable kRoutes[kRouteCount] = {\n";
    int first = 0;
    for (const RouteRec& r : g_routes) {
        int count = static_cast<int>(r.scenes.size());
        o << "    {" << r.number << ", " << r.story << ", \"" << r.code << "\", " << first << ", " << count << ", "
          << (r.opening >= 0 ? count - 1 : count) << ", " << r.opening << "},\n";
        first += count;
    }
    o << "};\n\nconst RouteData kData{kRoutes, kScenes, " << scenes.size() << ", kSteps, " << steps.size()
      << "};\n\n}  // namespace\n\nconst RouteData& BuiltInRoutes() { return kData; }\n\n}  // namespace plotweave\n";
    std::ofstream out(outFile + ".tmp");
    out << o.str();
    out.close();
    if (std::rename((outFile + ".tmp").c_str(), outFile.c_str()) != 0) Fail(outFile, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: route_compiler <out.cpp> <route files...>\n");
        return 2;
    }
    std::map<int, RouteRec> byNumber;
    for (int i = 2; i < argc; ++i) {
        RouteRec r = ReadRoute(argv[i]);
        if (byNumber.count(r.number)) Fail(argv[i], "route defined twice");
        byNumber.emplace(r.number, std::move(r));
    }
    for (int n = 0; n < 55; ++n) {
        if (!byNumber.count(n)) Fail("route files", "route " + std::to_string(n) + " is missing");
        if (byNumber[n].scenes.empty()) Fail(byNumber[n].file, "a route without scenes");
        g_routes.push_back(byNumber[n]);
    }
    for (const RouteRec& r : g_routes)
        for (const SceneRec& s : r.scenes) CollectEdges(r.number, s.index, s.rule, {});
    Write(argv[1]);
    return 0;
}
