/*
 * Connects C++ member types to the values read from content, choosing the code for each type at
 * compile time. Type describes what a member accepts, and Write later stores a checked value in
 * it; both go through the same series of type tests, so a new kind of member needs a branch in
 * each. Lists and structs recurse into their elements and fields, while references, pictures and
 * materials are looked up by name through the FieldContext. Event bindings become listeners that
 * pack the event's argument into a MethodArgument when it fires.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldContext.h"
#include "engine/data/FieldList.h"
#include "engine/data/FieldType.h"
#include "engine/data/FieldValue.h"
#include "engine/data/MethodInfo.h"
#include "engine/data/PersistentCall.h"

// A declaration is enough here, because the full definition is needed only when StructFields is
// instantiated for a struct with fields.
template <typename T>
class FieldSet;
// Pictures and materials are the render folder's types; the registration layer only names them,
// and a component with such a field includes their headers itself.
struct Sprite;
class Material;

namespace field_traits {
template <typename M>
struct IsVector : std::false_type {};
// The allocator is a parameter too, so vectors with a custom one count as lists.
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <typename M>
struct IsRef : std::false_type {};
template <typename C>
struct IsRef<Ref<C>> : std::true_type {};
template <typename M>
struct IsEvent : std::false_type {};
template <typename... A>
struct IsEvent<Event<A...>> : std::true_type {};
// Satisfied when M has a static Fields that accepts a FieldSet<M>&. For other types, even int, it
// is simply false rather than a compile error.
template <typename M>
concept HasFields = requires(FieldSet<M>& f) {
    M::Fields(f);
};
// False for every argument, but dependent on the template parameter, so a static_assert on it
// fires only when its branch is really instantiated.
template <typename...>
inline constexpr bool Unsupported = false;

// Tells whether a numeric range makes sense for M. A list answers for its elements, at any depth,
// so std::vector<std::vector<float>> gives true; bool is excluded by name because C++ counts it as
// arithmetic.
template <typename M>
constexpr bool TakesRange() {
    if constexpr (IsVector<M>::value) return TakesRange<typename M::value_type>();
    else
        return (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) || std::is_same_v<M, Vec2> ||
               std::is_same_v<M, Vec3>;
}

// Const and references are stripped first, so const std::string& gives String. The match is
// otherwise exact: a long or an unsigned argument stops compilation instead of being converted
// silently.
template <typename A>
constexpr ArgumentKind KindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgumentKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ArgumentKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgumentKind::Float;
    else if constexpr (std::is_same_v<D, double>) return ArgumentKind::Double;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgumentKind::String;
    else static_assert(Unsupported<A>, "an operation or event argument must be bool, int, float, double or a string");
}

// The event's argument as a MethodArgument, for the persistent calls it passes it to.
inline MethodArgument ToArgument() { return MethodArgument{}; }
template <typename A>
MethodArgument ToArgument(const A& value) {
    using D = std::remove_cvref_t<A>;
    // A view is copied into a std::string, the form FromArgument reads back, so the argument does
    // not depend on the caller's characters.
    if constexpr (std::is_same_v<D, std::string_view>) return MethodArgument{std::string(value)};
    else return MethodArgument{D(value)};
}

// The variant's value as the operation's parameter type A.
template <typename A>
decltype(auto) FromArgument(const MethodArgument& value) {
    using D = std::remove_cvref_t<A>;
    // The view points into the string held by value, and the other branch returns a reference into
    // it, so value must outlive the result. std::get throws std::bad_variant_access when the
    // variant holds another type.
    if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(std::get<std::string>(value));
    else return std::get<D>(value);
}
}  // namespace field_traits

// Describes a member type M for the loader and writes checked values into it.
template <typename M>
struct FieldCodec {
    static_assert(!std::is_function_v<M>, "Field names a member, not an operation: use Method");
    static_assert(!std::is_enum_v<M>, "enum fields are listed with Enum and their names");

    // The order of the tests matters: bool is also integral and Ref<GameObject> is also a Ref, so
    // each special case stands before the general one.
    static FieldType Type() {
        FieldType t;
        if constexpr (std::is_same_v<M, bool>) {
            t.kind = FieldKind::Bool;
        } else if constexpr (std::is_integral_v<M>) {
            t.kind = FieldKind::Int;
            t.intMin = static_cast<int64_t>(std::numeric_limits<M>::min());
            // Bounds are kept as int64_t, so a larger maximum is capped: uint8_t gives 0 to 255,
            // while uint64_t stops at 9223372036854775807.
            t.intMax = std::numeric_limits<M>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                           ? std::numeric_limits<int64_t>::max()
                           : static_cast<int64_t>(std::numeric_limits<M>::max());
        } else if constexpr (std::is_same_v<M, float>) {
            t.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<M, double>) {
            t.kind = FieldKind::Double;
        } else if constexpr (std::is_same_v<M, std::string>) {
            t.kind = FieldKind::String;
        } else if constexpr (std::is_same_v<M, Vec2>) {
            t.kind = FieldKind::Vec2;
        } else if constexpr (std::is_same_v<M, Vec3>) {
            t.kind = FieldKind::Vec3;
        } else if constexpr (std::is_same_v<M, Quaternion>) {
            t.kind = FieldKind::Quaternion;
        } else if constexpr (std::is_same_v<M, Color>) {
            t.kind = FieldKind::Color;
        } else if constexpr (field_traits::IsVector<M>::value) {
            static_assert(!field_traits::IsEvent<typename M::value_type>::value, "a list of events is not supported");
            t.kind = FieldKind::List;
            // The element is described by its own codec, so a vector of vectors of int becomes a
            // List of List of Int, and an unsupported element type fails to compile.
            t.element = std::make_shared<const FieldType>(FieldCodec<typename M::value_type>::Type());
        } else if constexpr (std::is_same_v<M, Ref<GameObject>>) {
            t.kind = FieldKind::ObjectRef;
        } else if constexpr (field_traits::IsRef<M>::value) {
            using C = std::remove_cvref_t<decltype(*std::declval<M>().Get())>;
            static_assert(std::is_base_of_v<Component, C>, "a Ref field names a GameObject or a component");
            t.kind = FieldKind::ComponentRef;
            // The dynamic_cast lets a component of a type derived from C pass as well; a
            // Ref<Component> takes any component, so it needs no cast.
            t.accepts = [](const Component& c) {
                if constexpr (std::is_same_v<C, Component>) return true;
                else return dynamic_cast<const C*>(&c) != nullptr;
            };
            t.component = &typeid(C);
        } else if constexpr (std::is_same_v<M, Template>) {
            t.kind = FieldKind::Template;
        } else if constexpr (std::is_same_v<M, Sprite>) {
            t.kind = FieldKind::Sprite;
        } else if constexpr (std::is_same_v<M, std::shared_ptr<Material>>) {
            t.kind = FieldKind::Material;
        } else if constexpr (field_traits::IsEvent<M>::value) {
            t.kind = FieldKind::Event;
            // The null pointer only carries the type for deduction and is not dereferenced: an
            // Event<int> gives Int, an Event<> gives None.
            t.eventArgument = EventArgument(static_cast<M*>(nullptr));
        } else if constexpr (field_traits::HasFields<M>) {
            // Tested last, so a type with a branch of its own above is not treated as a plain
            // struct even if it has Fields.
            t.kind = FieldKind::Struct;
            t.structFields = StructFields();
        } else {
            static_assert(field_traits::Unsupported<M>, "this member type can't be set from content files");
        }
        return t;
    }

    // Reads the part of v that belongs to M without looking at its kind, so the value must have
    // been checked against Type() first.
    static void Write(M& member, const FieldValue& v, FieldContext& context) {
        if constexpr (std::is_same_v<M, bool>) {
            member = v.boolean;
        } else if constexpr (std::is_integral_v<M>) {
            // The cast does no range check and relies on intMin and intMax having been enforced:
            // 300 written to a uint8_t would become 44.
            member = static_cast<M>(v.integer);
        } else if constexpr (std::is_floating_point_v<M>) {
            member = static_cast<M>(v.number);
        } else if constexpr (std::is_same_v<M, std::string>) {
            member = v.text;
        } else if constexpr (std::is_same_v<M, Vec2>) {
            member = Vec2{v.vector[0], v.vector[1]};
        } else if constexpr (std::is_same_v<M, Vec3>) {
            member = Vec3{v.vector[0], v.vector[1], v.vector[2]};
        } else if constexpr (std::is_same_v<M, Quaternion>) {
            // Content gives a rotation as three Euler angles, not as four quaternion components.
            member = Quaternion::Euler(v.vector[0], v.vector[1], v.vector[2]);
        } else if constexpr (std::is_same_v<M, Color>) {
            member = Color{v.vector[0], v.vector[1], v.vector[2], v.vector[3]};
        } else if constexpr (field_traits::IsVector<M>::value) {
            // Content replaces the list, so entries put there by a default constructor do not
            // survive.
            member.clear();
            for (const FieldValue& item : v.items) {
                // Value-initialised, so a struct element keeps its own defaults for fields the
                // content leaves out.
                typename M::value_type element{};
                FieldCodec<typename M::value_type>::Write(element, item, context);
                member.push_back(std::move(element));
            }
        } else if constexpr (std::is_same_v<M, Ref<GameObject>>) {
            member = v.isNull ? nullptr : context.FindObject(v.text);
        } else if constexpr (field_traits::IsRef<M>::value) {
            using C = std::remove_cvref_t<decltype(*std::declval<M>().Get())>;
            // Cleared first, so the reference ends null when the object has no matching component.
            member = nullptr;
            if (GameObject* object = v.isNull ? nullptr : context.FindObject(v.text))
                for (auto& c : object->components())
                    if (auto* found = dynamic_cast<C*>(c.get())) {
                        // The path names an object, not a component, so the first match in
                        // component order wins, and a type derived from C counts.
                        member = found;
                        break;
                    }
        } else if constexpr (std::is_same_v<M, Template>) {
            member = Template{v.isNull ? std::string() : v.text};
        } else if constexpr (std::is_same_v<M, Sprite>) {
            // Spelled M{} so that it depends on the template parameter; this header then compiles
            // with Sprite only declared.
            if (v.isNull) member = M{};
            else context.FindSprite(v.text, member);
        } else if constexpr (std::is_same_v<M, std::shared_ptr<Material>>) {
            member = v.isNull ? nullptr : context.FindMaterial(v.text);
        } else if constexpr (field_traits::IsEvent<M>::value) {
            // Nothing is cleared beforehand, unlike a list, so writing the same value twice binds
            // its calls twice.
            AddCalls(member, v, context);
        } else if constexpr (field_traits::HasFields<M>) {
            // Only the fields present in the value are written; the others keep what they had. The
            // address passes as void*, so each item's field must come from M's own field list.
            for (const FieldValue& item : v.items) item.field->write(&member, item, context);
        }
    }

private:
    template <typename... A>
    static ArgumentKind EventArgument(Event<A...>*) {
        // One MethodArgument is all that a bound call receives, and ToArgument has forms for no
        // value or one value only.
        static_assert(sizeof...(A) <= 1, "content binds events with at most one argument");
        if constexpr (sizeof...(A) == 0) return ArgumentKind::None;
        else return field_traits::KindOf<A...>();
    }

    template <typename... A>
    static void AddCalls(Event<A...>& event, const FieldValue& v, FieldContext& context) {
        for (const FieldValue::Call& call : v.calls) {
            // The target is looked up once, at load time and not on each firing, so the context
            // must already be able to find it.
            PersistentCall bound(context.FindObject(call.target), call);
            // Captured by copy because bound ends with this pass of the loop, while the listener
            // stays with the event.
            event.Add([bound](A... args) { bound.Invoke(field_traits::ToArgument(args...)); });
        }
    }

    static std::shared_ptr<const FieldList> StructFields() {
        // Built once per struct type: every field of that type shares it.
        static const std::shared_ptr<const FieldList> fields = [] {
            FieldSet<M> set;
            M::Fields(set);
            // Take is called on an rvalue, which hands the finished list over; the set is local
            // and not used again.
            return std::make_shared<const FieldList>(std::move(set).Take());
        }();
        return fields;
    }
};
