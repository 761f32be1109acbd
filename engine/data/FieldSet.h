#pragma once

// A component type lists the fields that content files may set, once:
//
//   static void Fields(FieldSet<Button>& f) {
//       f.Field("interactable", &Button::interactable);
//       f.Field("fadeDuration", &Button::fadeDuration, {0, 10});          // editor range
//       f.Enum("transition", &Button::transition, {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
//   }
//
// and is made known to the loader by name with ComponentTypes::Shared().Register<Button>("Button").
// Operations that content binds to buttons and animation events are listed the same way:
//   f.Method("PlayOffline", &Launcher::PlayOffline);          // no argument
//   f.Method("LoadLevel", &LoadScene::LoadLevel);              // one bool, int, float or std::string argument
// A member of type Event<> or Event<float> etc. (engine/core/Event.h) is a field too: the file lists
// persistent calls {"target": object path, "component": type name, "method": name, "argument": value}.
// Member kinds: bool, int, float, double, std::string, Vec2, Vec3, Quaternion (Euler angles in the
// file), Color, enums (Enum), std::vector of any of these, Ref<GameObject>, Ref<SomeComponent>
// (a path in the scene or template), Template (a name), Sprite and std::shared_ptr<Material> (names
// in the catalogues). A plain struct with its own `static void Fields(FieldSet<S>&)` is a field too
// (an object in the file), and so are lists of them.
//
// Members and operations may be declared in a base class of T.

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/FieldList.h"
#include "engine/data/FieldRange.h"

template <typename T>
class FieldSet {
public:
    template <typename M, typename C>
    FieldSet& Field(std::string_view name, M C::*member);
    template <typename M, typename C>
    FieldSet& Field(std::string_view name, M C::*member, FieldRange range);
    template <typename E, typename C>
    FieldSet& Enum(std::string_view name, E C::*member, std::initializer_list<std::pair<const char*, E>> names);
    // Names kept in a table of their own, for enums that several types list (the ease curves).
    template <typename E, typename C>
    FieldSet& Enum(std::string_view name, E C::*member, const std::vector<std::pair<const char*, E>>& names);
    // A list of enum values, by the same names.
    template <typename E, typename C>
    FieldSet& Enum(std::string_view name, std::vector<E> C::*member,
                   std::initializer_list<std::pair<const char*, E>> names);
    template <typename C, typename... A>
    FieldSet& Method(std::string_view name, void (C::*method)(A...));
    template <typename C, typename... A>
    FieldSet& Method(std::string_view name, void (C::*method)(A...) const);

    // What the calls recorded, for the registry.
    FieldList Take() && { return std::move(_list); }

private:
    template <typename M, typename C>
    void Add(std::string_view name, M C::*member, FieldType type, const FieldRange* range);
    template <typename Names>
    static FieldType EnumType(const Names& names);
    template <typename Fn, typename... A>
    FieldSet& AddMethod(std::string_view name, Fn call);

    FieldList _list;
};

#include "engine/data/FieldSet.inl"
