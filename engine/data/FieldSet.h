#pragma once

// PUBLIC API FIXED; the content-files engineer fills in the internals.
//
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
// in the catalogues).

#include <initializer_list>
#include <string_view>
#include <utility>

struct FieldRange {
    double min;
    double max;
};

template <typename T>
class FieldSet {
public:
    template <typename M>
    FieldSet& Field(std::string_view name, M T::*member);
    template <typename M>
    FieldSet& Field(std::string_view name, M T::*member, FieldRange range);
    template <typename E>
    FieldSet& Enum(std::string_view name, E T::*member, std::initializer_list<std::pair<const char*, E>> names);
    template <typename... A>
    FieldSet& Method(std::string_view name, void (T::*method)(A...));
};
