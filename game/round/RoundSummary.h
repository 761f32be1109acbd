#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

struct CharacterQualified;
struct RoundEnded;

// The screen between rounds: once the round's banner (and an advert after it) is over it shows who
// came through, in order, and what comes next ("Round 2 of 4 — 15 → 10"), over the course until
// the next one loads.
class RoundSummary : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> title;
    Ref<Text> standings;
    int linesShown = 6;  // the first places; this client's own line is added when lower

    const std::vector<std::string>& Standings() const { return _standings; }
    // "Round 2 of 4 — 15 → 10" after round index 0 of four, for one who goes on.
    static std::string NextRoundLine(int finishedRound, int rounds, int runners, int quota);

    static void Fields(FieldSet<RoundSummary>& f) {
        f.Field("panel", &RoundSummary::panel);
        f.Field("title", &RoundSummary::title);
        f.Field("standings", &RoundSummary::standings);
        f.Field("linesShown", &RoundSummary::linesShown, {1, 20});
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Qualified(const CharacterQualified& e);
    void Ended(const RoundEnded& e);
    void Show();
    std::string StandingsText() const;

    std::vector<std::string> _standings;
    std::string _heading;  // empty until a round of a run has ended
    int _localPlace = 0;
    uint64_t _qualified = 0, _ended = 0, _due = 0;
};
