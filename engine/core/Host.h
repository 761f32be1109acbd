#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectRegistry.h"
#include "engine/core/Quaternion.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scenes.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/Vec3.h"

// Everything one running game has: clock, objects, scenes, templates, log, random sequence,
// systems (input, physics, network, the key-value store) and the managers' Instance slots. Nothing is process-wide,
// so several hosts can run side by side in one process, stepped in turn.
//
// Host::Frame(dt) runs one frame, always in this order:
//   1. input is sampled (systems' SampleInput);
//   2. each physics step that is due (fixed 0.02 s of scaled time): FixedUpdate of every started,
//      active, enabled component → routines waiting for a physics step → the physics systems'
//      step (which writes bodies back and sends contact and trigger notifications);
//   3. Start of every component that has not started yet (also those created during Start);
//   4. Update, then the systems' FrameUpdate (tweens);
//   5. routines whose wait is over, then task continuations;
//   6. LateUpdate;
//   7. end of frame: requested destructions, then a requested scene switch (its objects get Awake
//      and OnEnable at once, Start before their first Update), then the scene-loaded notification.
// While the app is paused (a full-screen advert, the app sent to the background) a frame only
// moves real time on and calls the systems' PausedFrame: game time, input, physics, components,
// routines and tasks all wait, as they do on a phone.
// Objects created during a pass join the next pass. Awake and OnEnable run when a component is
// added to an active object, or when its object becomes active; for an object tree built by
// Instantiate or a scene load, after the whole tree exists.
class Host {
public:
    struct Settings {
        uint64_t seed = 0;
        bool captureLog = true;
        bool logToStderr = false;
    };

    explicit Host(Settings settings);
    Host() : Host(Settings{}) {}
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host whose frame or call is running on this thread.
    static Host& Current();
    static Host* CurrentOrNull();
    // Makes a host current for a block (tests calling game code between frames).
    class Scope {
    public:
        explicit Scope(Host& host);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Host* _previous;
    };

    // --- the loop
    void Frame(float realDeltaSeconds);
    void Frames(int count, float realDeltaSeconds = 1.0f / 60.0f);
    // Runs frames of realDeltaSeconds until `seconds` of real time have passed.
    void Run(float seconds, float realDeltaSeconds = 1.0f / 60.0f);

    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }
    Log& log() { return _log; }
    RandomGenerator& random() { return _random; }
    Scenes& scenes() { return _scenes; }
    TemplateRegistry& templates() { return _templates; }
    const ObjectRegistry& registry() const { return _registry; }
    // Watched transforms moved by code (or whose object changed layer) since their watcher last
    // took them, each once, in the order they first changed (see Transform::Watch).
    std::vector<Transform*>& changedTransforms() { return _changedTransforms; }
    // Whether any component here may hear collisions or triggers (an over-count only costs time).
    bool hasContactHearers() const { return _contactHearers > 0; }

    template <typename T>
    T& System() {
        static_assert(
            requires { requires std::is_same_v<decltype(T::kOrder), const SystemOrder>; },
            "a host system names its place in SystemOrder (engine/core/HostSystem.h)");
        const size_t index = SystemIndex<T>();
        if (index >= _systemsByIndex.size()) _systemsByIndex.resize(index + 1, nullptr);
        if (!_systemsByIndex[index]) {
            auto system = std::make_unique<T>(*this);
            _systemsByIndex[index] = system.get();
            AddSystem(std::move(system), T::kOrder);
        }
        return static_cast<T&>(*_systemsByIndex[index]);
    }
    // The system if it has been made, without making it.
    template <typename T>
    T* FindSystem() const {
        const size_t index = SystemIndex<T>();
        return index < _systemsByIndex.size() ? static_cast<T*>(_systemsByIndex[index]) : nullptr;
    }

    // --- objects
    // A new empty object (with its Transform) at the origin, in the active scene.
    GameObject& CreateGameObject(std::string name = "GameObject");
    // Builds a template at a place; nullptr (and an error in the log) for an unknown template.
    GameObject* Instantiate(const Template& t, Vec3 position = {}, Quaternion rotation = Quaternion::Identity(),
                            Transform* parent = nullptr);
    // Builds a template where the template itself places its root.
    GameObject* InstantiateInPlace(const Template& t);
    // Destroys at the end of the frame (a GameObject with its children, or one component).
    void Destroy(Object& object);
    void DestroyImmediate(Object& object);
    void DontDestroyOnLoad(GameObject& object);

    // Objects in creation order; an entry is null from its destruction to the end of the frame.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* FindByName(std::string_view name) const;

    // Components added between these calls get Awake and OnEnable only at the outermost EndBuild,
    // once the whole tree exists.
    void BeginBuild() { ++_buildDepth; }
    void EndBuild();

    // --- scenes
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Switches to a scene now, outside a frame (the app's first scene, tests).
    Result<void> LoadSceneNow(std::string_view name);

    // --- app
    void Quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }
    void SetApplicationPaused(bool paused);
    bool paused() const { return _paused; }

    // --- routines and tasks (used by Component, Task and Delay)
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineHandle handle);
    void StopAllRoutines(Component& owner);
    void TrackTask(std::coroutine_handle<> frame);
    void UntrackTask(std::coroutine_handle<> frame);
    void DelayTask(std::coroutine_handle<> frame, double milliseconds);

    // --- instance slots
    Object* ReadSlot(size_t key) const;
    void WriteSlot(size_t key, Object* object);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static size_t NextSystemIndex();
    template <typename T>
    static size_t SystemIndex() {
        static const size_t index = NextSystemIndex();
        return index;
    }
    void AddSystem(std::unique_ptr<HostSystem> system, SystemOrder order);
    template <typename Fn>
    void ForEachSystem(Fn&& fn);

    void AttachComponent(GameObject& object, std::unique_ptr<Component> component, uint8_t passes);
    void AwakeAndEnable(Component& c);
    void OnComponentActivated(Component& c);
    void OnComponentDeactivated(Component& c);
    void RequestStart(Component& c);
    template <class Place>
    GameObject* Build(const Template& t, Place&& place);

    void RunFixedStep();
    void RunStarts();
    template <void (Component::*Handler)()>
    void RunPass(std::vector<Component*>& list);
    void RunRoutines(bool physicsStep);
    void RunTasks();
    void EndOfFrame();
    void FlushDestroyed();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void SwitchScene(const std::string& name, AsyncOperation* operation);
    void Compact();

    struct RoutineRecord;
    bool ResumeRoutine(RoutineRecord& record);
    void StopRecord(RoutineRecord& record);

    Clock _clock;
    Log _log;
    RandomGenerator _random;
    Scenes _scenes;
    TemplateRegistry _templates;
    ObjectRegistry _registry;

    std::vector<std::unique_ptr<GameObject>> _objects;  // creation order; null once destroyed
    std::vector<Component*> _allComponents;
    std::vector<Component*> _updateList;
    std::vector<Component*> _fixedList;
    std::vector<Component*> _lateList;
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<Object>> _destroyQueue;
    std::vector<Ref<Component>> _buildPending;
    int _buildDepth = 0;
    bool _needsCompaction = false;
    std::vector<Transform*> _changedTransforms;
    uint64_t _contactHearers = 0;
    double _fixedAccumulator = 0;

    std::vector<std::unique_ptr<RoutineRecord>> _routines;
    uint64_t _nextRoutineId = 1;

    struct PendingDelay {
        double wakeAt;
        uint64_t sequence;
        std::coroutine_handle<> frame;
    };
    std::vector<PendingDelay> _delays;
    std::vector<PendingDelay> _dueDelays;  // RunTasks' buffer, kept so a frame that wakes a task allocates nothing
    std::vector<std::coroutine_handle<>> _liveTasks;
    uint64_t _delaySequence = 0;

    std::vector<std::unique_ptr<HostSystem>> _systems;  // in the order they were made
    struct OrderedSystem {
        SystemOrder order;
        HostSystem* system;
    };
    std::vector<OrderedSystem> _systemOrder;  // in the order they run
    std::vector<HostSystem*> _systemsByIndex;
    std::vector<Ref<Object>> _instanceSlots;

    bool _quitRequested = false;
    bool _paused = false;
    bool _shuttingDown = false;
};

#include "engine/core/Host.inl"
