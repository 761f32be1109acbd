/*
 * Drives a game world frame by frame: Frame advances the clock, then runs input, due physics
 * steps, starts, updates, routines, tasks and late updates, and finishes with destruction and
 * scene switches. Component passes walk their lists by index up to the size at the start, because
 * handlers may append, and skip null entries. Routines live in records that are polled for
 * readiness, while tasks are coroutine frames queued by wake time. Scope sets the thread's current
 * host, through which the free functions at the end find the clock, task list and instance slots.
 */
#include "engine/core/Host.h"

#include <algorithm>
#include <cassert>

#include <fmt/core.h>

#include "engine/core/Task.h"

namespace {
thread_local Host* t_current = nullptr;

// Index loops over lists that handlers may append to: items added during a pass wait for the next.
template <typename List, typename Fn>
void ForEachSnapshot(List& list, Fn&& fn) {
    for (size_t i = 0, n = list.size(); i < n; ++i) fn(list[i]);
}

const char* ExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The text is copied out because the exception may be gone once the handler ends. The
        // pointer returned holds until the next call on the same thread, and error must not be
        // null.
        static thread_local std::string text;
        text = e.what();
        return text.c_str();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

const ObjectRegistry& RegistryOf(const Host& host) { return host.registry(); }

// A started routine and its owner. owner reads as null once the component is gone, which ends the
// routine; ownerRaw is only compared, never followed. Records sit behind unique_ptr, so a
// reference to one stays good when _routines grows.
struct Host::RoutineRecord {
    uint64_t id = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    Routine routine;
    bool running = false;
    bool done = false;
};

// --- current host

Host& Host::Current() {
    assert(t_current && "no current host: call from a frame, or make one current with Host::Scope");
    return *t_current;
}
Host* Host::CurrentOrNull() { return t_current; }
// Scopes nest: the destructor puts back the host that was current before, so they must end in
// reverse order on the thread that made them.
Host::Scope::Scope(Host& host) : _previous(t_current) { t_current = &host; }
Host::Scope::~Scope() { t_current = _previous; }

size_t Host::NextSystemIndex() {
    static size_t next = 0;
    return next++;
}

void Host::AddSystem(std::unique_ptr<HostSystem> system, SystemOrder order) {
    // upper_bound puts a new system after those of equal order, so ties run in the order they were
    // added. _systemOrder holds plain pointers in running order; _systems owns the systems in
    // creation order.
    auto at = std::upper_bound(_systemOrder.begin(), _systemOrder.end(), order,
                               [](SystemOrder o, const OrderedSystem& s) { return o < s.order; });
    _systemOrder.insert(at, {order, system.get()});
    _systems.push_back(std::move(system));
}

// A system made during a pass joins it if its place is still ahead, and waits for the next if not.
template <typename Fn>
void Host::ForEachSystem(Fn&& fn) {
    for (size_t i = 0; i < _systemOrder.size(); ++i) {
        // Remembered by pointer because fn may insert a system ahead of this one. If the system at
        // index 1 inserts one at index 0, it moves to 2 itself; the while loop moves i there too,
        // so it is not run twice.
        HostSystem* system = _systemOrder[i].system;
        fn(*system);
        while (_systemOrder[i].system != system) ++i;
    }
}

Host::Host(Settings settings) : _random(settings.seed) {
    _log.SetCapture(settings.captureLog);
    _log.SetEchoToStderr(settings.logToStderr);
}

Host::~Host() {
    Scope scope(*this);
    _shuttingDown = true;
    _routines.clear();
    for (auto& object : _objects)
        if (object && !object->transform().parent()) object->_keepAcrossLoads = false;
    // Held as Refs because destroying one root can run handlers that destroy another, which then
    // reads as null and is skipped.
    std::vector<Ref<GameObject>> roots;
    for (auto& object : _objects)
        if (object && !object->transform().parent()) roots.emplace_back(object.get());
    for (auto& root : roots)
        if (root) DestroyNow(*root);
    // Cleared a second time, since handlers run by the destruction above may have started
    // routines.
    _routines.clear();
    // Looped over as a copy: destroying a frame runs its promise's destructor, which removes the
    // frame from _liveTasks.
    auto tasks = _liveTasks;
    for (auto frame : tasks) frame.destroy();
    _delays.clear();
    _systemOrder.clear();
    while (!_systems.empty()) _systems.pop_back();
}

// --- the loop

void Host::Frame(float realDeltaSeconds) {
    Scope scope(*this);
    Clock& c = _clock;
    c.unscaledDeltaTime = realDeltaSeconds;
    c.realtimeSinceStartup += realDeltaSeconds;
    // While paused only real time moves on. Delays are measured in real time, so those that run
    // out during a pause resume in the first unpaused frame.
    if (_paused) {
        c.deltaTime = 0;
        ForEachSystem([](HostSystem& s) { s.PausedFrame(); });
        return;
    }
    c.unscaledTime += realDeltaSeconds;
    // The clamp comes before the scale: a one-second frame with a maximum of 1/3 and a timeScale
    // of 2 gives 2/3.
    c.deltaTime = std::min(realDeltaSeconds, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    ++c.frameCount;

    ForEachSystem([](HostSystem& s) { s.SampleInput(); });

    // What is left over carries to the next frame: with steps of 0.02, a delta of 0.05 runs two
    // steps and keeps 0.01.
    _fixedAccumulator += c.deltaTime;
    // A little slack so that steps that are due by the arithmetic are not lost to rounding.
    while (c.fixedDeltaTime > 0 && _fixedAccumulator + 1e-7 >= c.fixedDeltaTime) {
        _fixedAccumulator -= c.fixedDeltaTime;
        RunFixedStep();
    }

    // Must precede Update, as RunPass skips components that have not started. A component first
    // started here therefore had no FixedUpdate in the steps above.
    RunStarts();
    RunPass<&Component::Update>(_updateList);
    ForEachSystem([&](HostSystem& s) { s.FrameUpdate(c.deltaTime); });
    RunRoutines(false);
    RunTasks();
    RunPass<&Component::LateUpdate>(_lateList);
    EndOfFrame();
}

void Host::Frames(int count, float realDeltaSeconds) {
    for (int i = 0; i < count; ++i) Frame(realDeltaSeconds);
}

void Host::Run(float seconds, float realDeltaSeconds) {
    // The small margin keeps rounding from adding a frame: 1 second at 0.25 takes four frames.
    // realDeltaSeconds must be positive, or the end is never reached.
    double end = _clock.realtimeSinceStartup + seconds - 1e-7;
    while (_clock.realtimeSinceStartup < end) Frame(realDeltaSeconds);
}

void Host::RunFixedStep() {
    Clock& c = _clock;
    c.inFixedStep = true;
    c.fixedTime += c.fixedDeltaTime;
    ++c.physicsStepCount;
    // FixedUpdate and the routines go before the systems' PhysicsStep, so what they change is in
    // place for the same step.
    RunPass<&Component::FixedUpdate>(_fixedList);
    RunRoutines(true);
    ForEachSystem([&](HostSystem& s) { s.PhysicsStep(c.fixedDeltaTime); });
    c.inFixedStep = false;
}

template <void (Component::*Handler)()>
void Host::RunPass(std::vector<Component*>& list) {
    // The list may grow during the pass but must not shrink, since n is fixed here. The switches
    // are tested just before each call because an earlier handler may have turned this component
    // off.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c && c->_started && c->_enabled && c->_gameObject->_activeInHierarchy) (c->*Handler)();
    }
}

void Host::RunStarts() {
    // Components created during a Start also start in this frame.
    for (size_t i = 0; i < _startQueue.size(); ++i) {
        Component* c = _startQueue[i].Get();
        if (!c) continue;
        // Cleared even when the component is skipped below, so that it can be queued again once it
        // becomes active.
        c->_startQueued = false;
        if (c->_started || !c->isActiveAndEnabled()) continue;
        c->_started = true;
        c->Start();
    }
    _startQueue.clear();
}

void Host::EndOfFrame() {
    FlushDestroyed();
    if (!_scenes._pending.empty()) {
        // The request is taken out before the switch, so a LoadScene made while the new scene is
        // built or announced is kept for the next frame's end.
        std::string name = std::move(_scenes._pending);
        _scenes._pending.clear();
        SwitchScene(name, nullptr);
    } else if (_scenes._async) {
        AsyncOperation& op = *_scenes._async;
        // Progress goes 0.3, 0.6, 0.9 over three frame ends, and the fourth makes the switch.
        if (op.progress < 0.9f) {
            op.progress = std::min(0.9f, op.progress + 0.3f);
        } else {
            // Moving it out leaves _async free for a load requested during the switch, and keeps
            // the operation alive until the switch is over.
            auto operation = std::move(_scenes._async);
            SwitchScene(operation->sceneName, operation.get());
        }
    }
    ForEachSystem([](HostSystem& s) { s.EndOfFrame(); });
    if (_needsCompaction) Compact();
}

// --- scenes

void Host::LoadScene(std::string_view name) {
    if (!_scenes.Has(name)) {
        _log.Write(LogLevel::Error,
                   fmt::format("Scene \"{}\" couldn't be loaded: there is no scene of that name", name),
                   _clock.realtimeSinceStartup);
        return;
    }
    // The latest request wins. An asynchronous load dropped here never finishes: its caller's
    // operation keeps isDone false.
    _scenes._async.reset();
    _scenes._pending = std::string(name);
}

std::shared_ptr<AsyncOperation> Host::LoadSceneAsync(std::string_view name) {
    if (!_scenes.Has(name)) {
        _log.Write(LogLevel::Error,
                   fmt::format("Scene \"{}\" couldn't be loaded: there is no scene of that name", name),
                   _clock.realtimeSinceStartup);
        return nullptr;
    }
    _scenes._pending.clear();
    _scenes._async = std::make_shared<AsyncOperation>();
    _scenes._async->sceneName = std::string(name);
    return _scenes._async;
}

Result<void> Host::LoadSceneNow(std::string_view name) {
    if (!_scenes.Has(name)) return Error{fmt::format("there is no scene named \"{}\"", name)};
    Scope scope(*this);
    // Switches before returning instead of at the frame's end. A builder that fails is only
    // logged, so success here means that the scene was known.
    SwitchScene(std::string(name), nullptr);
    return {};
}

void Host::SwitchScene(const std::string& name, AsyncOperation* operation) {
    std::vector<Ref<GameObject>> leaving;
    for (auto& object : _objects)
        if (object && !object->transform().parent() && !object->_keepAcrossLoads) leaving.emplace_back(object.get());
    for (auto& ref : leaving)
        if (GameObject* o = ref.Get()) DestroyNow(*o);
    FlushDestroyed();

    _scenes._active = name;
    // The iterator is used without a check because each path to this method has already passed
    // Has(name).
    auto it = _scenes._builders.find(name);
    BeginBuild();
    Result<void> built = it->second(*this);
    EndBuild();
    if (!built)
        _log.Write(LogLevel::Error, fmt::format("Scene \"{}\" failed to load: {}", name, built.ErrorMessage()),
                   _clock.realtimeSinceStartup);
    // Marked done even after a failed build, so code waiting on isDone does not wait forever; done
    // does not mean that the build succeeded.
    if (operation) {
        operation->progress = 1;
        operation->isDone = true;
    }
    _scenes.sceneLoaded.Invoke(name);
}

// --- app

void Host::SetApplicationPaused(bool paused) {
    Scope scope(*this);
    _paused = paused;
    ForEachSnapshot(_allComponents, [&](Component* c) {
        // Disabled components are told too, as only waking and the object's active state count.
        // Repeating the same paused value sends the call again.
        if (c && c->_awoken && c->_gameObject->_activeInHierarchy) c->OnApplicationPause(paused);
    });
}

// --- routines

RoutineHandle Host::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.gameObject().activeInHierarchy() || owner._destroying) {
        _log.Write(LogLevel::Error,
                   fmt::format("A routine couldn't be started on \"{}\": the object is inactive or being destroyed",
                               owner.gameObject().name),
                   _clock.realtimeSinceStartup);
        return {};
    }
    auto record = std::make_unique<RoutineRecord>();
    record->id = _nextRoutineId++;
    record->owner = &owner;
    record->ownerRaw = &owner;
    record->routine = std::move(routine);
    RoutineRecord& r = *record;
    // Stored before the first resume, so that the routine can already be found and stopped from
    // inside its own first stretch.
    _routines.push_back(std::move(record));
    Scope scope(*this);
    ResumeRoutine(r);
    return {r.id};
}

bool Host::ResumeRoutine(RoutineRecord& record) {
    // Only the innermost nested routine is suspended on a real wait, so that is the one to resume;
    // the outer ones wait for their child.
    Routine::Handle h = record.routine.handle();
    while (h.promise().child) h = h.promise().child;
    h.promise().wait = Routine::WaitKind::None;
    h.promise().condition = nullptr;
    // While set, RunRoutines neither resumes nor frees this record, whose coroutine frame is still
    // executing.
    record.running = true;
    h.resume();
    record.running = false;
    Routine::Handle root = record.routine.handle();
    if (root.done()) {
        if (root.promise().error)
            _log.Write(LogLevel::Error, fmt::format("A routine failed: {}", ExceptionText(root.promise().error)),
                       _clock.realtimeSinceStartup);
        record.done = true;
    }
    return !record.done;
}

void Host::StopRecord(RoutineRecord& record) {
    // Freed by the next routine pass; a routine that stops itself is thus freed after it suspends.
    record.done = true;
}

void Host::StopRoutine(Component& owner, RoutineHandle handle) {
    for (auto& r : _routines)
        if (r->id == handle.id && r->ownerRaw == &owner) StopRecord(*r);
}

void Host::StopAllRoutines(Component& owner) {
    for (auto& r : _routines)
        if (r->ownerRaw == &owner) StopRecord(*r);
}

// Called with true from each physics step and with false once per unpaused frame. A routine
// waiting for a physics step moves only in the first kind of call, the other waits only in the
// second.
void Host::RunRoutines(bool physicsStep) {
    const Clock& c = _clock;
    for (size_t i = 0, n = _routines.size(); i < n; ++i) {
        RoutineRecord& r = *_routines[i];
        if (r.done || r.running) continue;
        if (!r.owner) {
            r.done = true;
            continue;
        }
        Routine::Handle h = r.routine.handle();
        while (h.promise().child) h = h.promise().child;
        auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::None: ready = !physicsStep; break;
            case Routine::WaitKind::Seconds: ready = !physicsStep && c.time + 1e-9 >= p.until; break;
            // A mark of 10 is ready from frame 11 on, so a wait begun earlier in frame 10 is not
            // over in that same frame.
            case Routine::WaitKind::Frame: ready = !physicsStep && c.frameCount > p.mark; break;
            case Routine::WaitKind::PhysicsStep: ready = physicsStep && c.physicsStepCount > p.mark; break;
            case Routine::WaitKind::Until: ready = !physicsStep && p.condition && p.condition(); break;
        }
        if (ready) ResumeRoutine(r);
    }
    std::erase_if(_routines, [](const std::unique_ptr<RoutineRecord>& r) { return r->done && !r->running; });
}

// --- tasks

void Host::TrackTask(std::coroutine_handle<> frame) { _liveTasks.push_back(frame); }

void Host::UntrackTask(std::coroutine_handle<> frame) {
    auto it = std::find(_liveTasks.begin(), _liveTasks.end(), frame);
    if (it != _liveTasks.end()) _liveTasks.erase(it);
}

void Host::DelayTask(std::coroutine_handle<> frame, double milliseconds) {
    // At 2 seconds of real time a 500 ms delay wakes at 2.5, whatever timeScale is. The sequence
    // number settles ties between equal wake times.
    _delays.push_back({_clock.realtimeSinceStartup + milliseconds / 1000.0, _delaySequence++, frame});
}

void Host::RunTasks() {
    if (_delays.empty()) return;
    const double now = _clock.realtimeSinceStartup + 1e-7;
    const uint64_t before = _delaySequence;
    std::vector<PendingDelay>& due = _dueDelays;
    due.clear();
    // Due entries leave _delays before anything is resumed, so each is resumed once. A task that
    // delays again, even by 0 ms, waits for the next RunTasks.
    std::erase_if(_delays, [&](const PendingDelay& d) {
        if (d.wakeAt > now || d.sequence >= before) return false;
        due.push_back(d);
        return true;
    });
    std::sort(due.begin(), due.end(), [](const PendingDelay& a, const PendingDelay& b) {
        return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.sequence < b.sequence;
    });
    // Resuming only ever adds to _delays, never to the buffer, so the loop reads a list that stays put.
    for (size_t i = 0; i < due.size(); ++i) due[i].frame.resume();
}

// --- instance slots

Object* Host::ReadSlot(size_t key) const { return key < _instanceSlots.size() ? _instanceSlots[key].Get() : nullptr; }

void Host::WriteSlot(size_t key, Object* object) {
    // Keys are handed out for the whole process, so this host may meet one beyond its current
    // size.
    if (key >= _instanceSlots.size()) _instanceSlots.resize(key + 1);
    _instanceSlots[key] = object;
}

// The counter is shared by all hosts: one key names the same slot in each of them, while the
// object in it is the host's own.
size_t NextInstanceSlotKey() {
    static size_t next = 0;
    return next++;
}
Object* ReadInstanceSlot(size_t key) { return Host::Current().ReadSlot(key); }
void WriteInstanceSlot(size_t key, Object* object) { Host::Current().WriteSlot(key, object); }

// --- what routines and tasks read of the current host

namespace RoutineWaits {
double GameTime() { return Host::Current().clock().time; }
uint64_t FrameCount() { return Host::Current().clock().frameCount; }
uint64_t PhysicsStepCount() { return Host::Current().clock().physicsStepCount; }
}  // namespace RoutineWaits

// Ties the task to the host current when the coroutine is called, so one must be current. Tracking
// lets the host's destructor free tasks that never finished.
Task::promise_type::promise_type() : host(&Host::Current()) {
    host->TrackTask(std::coroutine_handle<promise_type>::from_promise(*this));
}

Task::promise_type::~promise_type() { host->UntrackTask(std::coroutine_handle<promise_type>::from_promise(*this)); }

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // What is needed later is read out first, because h.destroy() frees the promise.
    auto shared = h.promise().state;
    Host* owner = h.promise().host;
    shared->done = true;
    std::coroutine_handle<> continuation = shared->continuation;
    // Logged only when nobody awaits the task; otherwise the error stays in the shared state for
    // the awaiting side.
    if (shared->error && !continuation)
        owner->log().Write(LogLevel::Error, fmt::format("A task failed: {}", ExceptionText(shared->error)),
                           owner->clock().realtimeSinceStartup);
    h.destroy();
    // Returning the continuation passes control straight to the awaiting coroutine without
    // deepening the stack; the no-op handle returns to whoever resumed this task.
    return continuation ? continuation : std::noop_coroutine();
}

void Delay::await_suspend(std::coroutine_handle<> h) const { Host::Current().DelayTask(h, milliseconds); }
