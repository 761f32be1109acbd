/*
 * Collects finishers as their qualification events arrive, builds a heading when the round ends,
 * and puts both on a panel when the summary falls due. The events are expected in that order: the
 * standings and heading wait in members until the last one displays them. With no heading the
 * panel stays hidden, however many standings there are.
 */
#include "game/round/RoundSummary.h"

#include <algorithm>

#include <fmt/core.h>

#include "game/characters/Player.h"
#include "game/characters/PlayerUI.h"
#include "game/flow/GameEvents.h"
#include "game/flow/TutorialManager.h"
#include "game/round/GameManager.h"

using Com::Kelvaroth7::Wobbleon::PlayerUI;

namespace {

// The name a standing shows: a person's label, "You" for this client, else what the runner is.
std::string RunnerName(const CharacterQualified& e) {
    // Tested before the label, so this client reads "You" even when its label holds a name.
    if (e.localPlayer) return "You";
    if (!e.runner) return "A runner";
    const auto* label = e.runner->GetComponentInChildren<PlayerUI>(true);
    if (label && label->playerNameText && !label->playerNameText->PlainText().empty())
        return label->playerNameText->PlainText();
    return e.runner->GetComponent<Player>() ? "A player" : "Bot";
}

}  // namespace

void RoundSummary::OnEnable() {
    GameEvents& events = GameEvents::Current();
    // The returned ids are kept because OnDisable needs them to remove the same handlers.
    _qualified = events.characterQualified.Add([this](const CharacterQualified& e) { Qualified(e); });
    _ended = events.roundEnded.Add([this](const RoundEnded& e) { Ended(e); });
    _due = events.roundSummaryDue.Add([this] { Show(); });
    if (panel) panel->SetActive(false);
}

void RoundSummary::OnDisable() {
    GameEvents& events = GameEvents::Current();
    events.characterQualified.Remove(_qualified);
    events.roundEnded.Remove(_ended);
    events.roundSummaryDue.Remove(_due);
}

void RoundSummary::Qualified(const CharacterQualified& e) {
    // The name is stored as text now, so the summary needs nothing from the runner later on.
    _standings.push_back(RunnerName(e));
    if (e.localPlayer) _localPlace = e.place;
}

std::string RoundSummary::NextRoundLine(int finishedRound, int rounds, int runners, int quota) {
    // One is added to reach the next round and one more to count from one: index 2 gives "Round
    // 4".
    return fmt::format("Round {} of {} \u2014 {} \u2192 {}", finishedRound + 2, rounds, runners, quota);
}

void RoundSummary::Ended(const RoundEnded& e) {
    // The training is no round of a run: its reward screen follows it.
    if (FindObjectOfType<TutorialManager>()) return;
    const GameManager* round = FindObjectOfType<GameManager>();
    const int rounds = round ? static_cast<int>(round->maxQualified.size()) : 4;
    const bool final = round && round->IsFinalRound();
    std::string& heading = _heading;
    if (!e.playerQualified)
        heading = fmt::format("{} of {} went through", e.qualified, round ? round->GetMaxQualified() : e.qualified);
    else if (final) heading = fmt::format("Final: {}", GameManager::Ordinal(e.place));
    else {
        // Clamped to the last entry: of four rounds, a finished index 3 gives min(4, 3) = 3, still
        // inside maxQualified.
        const size_t next = static_cast<size_t>(std::min(e.round + 1, rounds - 1));
        heading = NextRoundLine(e.round, rounds, e.quota, round ? round->maxQualified[next] : e.quota);
    }
}

void RoundSummary::Show() {
    // Still empty after the training, where Ended returns early.
    if (_heading.empty()) return;
    if (title) title->text = _heading;
    if (standings) standings->text = StandingsText();
    if (panel) panel->SetActive(true);
}

// With linesShown 6, ten standings and a local place of 8, this gives six lines, then "..." and
// the eighth. A local place of 0, when this client has not qualified, adds nothing.
std::string RoundSummary::StandingsText() const {
    std::string text;
    const size_t shown = std::min(_standings.size(), static_cast<size_t>(linesShown));
    for (size_t i = 0; i < shown; ++i) text += fmt::format("{}. {}\n", i + 1, _standings[i]);
    // This client's own place, when it came through lower down.
    if (_localPlace > linesShown && _localPlace <= static_cast<int>(_standings.size()))
        text += fmt::format("...\n{}. {}\n", _localPlace, _standings[static_cast<size_t>(_localPlace - 1)]);
    // Drops the last line break, which would otherwise leave an empty line at the end.
    if (!text.empty()) text.pop_back();
    return text;
}
