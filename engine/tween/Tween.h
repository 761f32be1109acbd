#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

// A value animated over time. The host's Tweener advances every running tween once a frame by
// the frame's scaled game time; a tween whose target is gone ends quietly, without a last write.
// loops: how many times it plays (1 by default); -1 repeats without end.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease) {
        _ease = ease;
        return *this;
    }
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        _loops = loops;
        _loopType = type;
        return *this;
    }
    // A multiplier on the game time this tween sees.
    Tween& SetTimeScale(float scale) {
        _timeScale = scale;
        return *this;
    }

    float duration() const { return _duration; }
    Ease ease() const { return _ease; }
    int loops() const { return _loops; }
    LoopType loopType() const { return _loopType; }
    // Loops played to their end so far.
    int completedLoops() const { return _completedLoops; }
    double elapsed() const { return _elapsed; }
    // Finished its last loop, was killed, or lost its target.
    bool done() const { return _done; }
    void Kill() { _done = true; }

    // Moves the tween on by dt seconds of game time and writes its target; false once done.
    bool Advance(float dt);
    // Places the tween at a time since its start and writes its target.
    void Goto(double time);
    // Length of the whole play with every loop; endless tweens have none (negative).
    double totalDuration() const;

    // Whether the animated object is still there.
    virtual bool TargetAlive() const = 0;

protected:
    explicit Tween(float duration) : _duration(duration > 0 ? duration : 0) {}
    void SetDuration(float duration) { _duration = duration > 0 ? duration : 0; }

    // Takes the start values when first played.
    virtual void Begin() {}
    // Writes the value at an eased fraction of one loop; incremental loops pass how many changes
    // came before this loop.
    virtual void Apply(float easedFraction, int increments) = 0;

private:
    float _duration;
    Ease _ease = Ease::Linear;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    float _timeScale = 1;
    double _elapsed = 0;
    int _completedLoops = 0;
    bool _begun = false;
    bool _done = false;
};
