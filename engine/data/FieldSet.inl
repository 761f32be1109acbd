#pragma once

#include <cassert>
#include <string>
#include <type_traits>

#include "engine/data/FieldCodec.h"

template <typename T>
template <typename M, typename C>
void FieldSet<T>::Add(std::string_view name, M C::*member, FieldType type, const FieldRange* range) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    assert(!_list.FindField(name) && "a field is listed twice");
    FieldInfo info;
    info.name = std::string(name);
    info.type = std::move(type);
    if (range) info.range = *range;
    info.write = [member](void* object, const FieldValue& value, FieldContext& context) {
        FieldCodec<M>::Write(static_cast<T*>(object)->*member, value, context);
    };
    _list.fields.push_back(std::move(info));
}

template <typename T>
template <typename M, typename C>
FieldSet<T>& FieldSet<T>::Field(std::string_view name, M C::*member) {
    Add(name, member, FieldCodec<M>::Type(), nullptr);
    return *this;
}

template <typename T>
template <typename M, typename C>
FieldSet<T>& FieldSet<T>::Field(std::string_view name, M C::*member, FieldRange range) {
    static_assert(field_traits::TakesRange<M>(), "a range applies to numbers, vectors and lists of them");
    assert(range.min <= range.max);
    Add(name, member, FieldCodec<M>::Type(), &range);
    return *this;
}

template <typename T>
template <typename Names>
FieldType FieldSet<T>::EnumType(const Names& names) {
    static_assert(std::is_enum_v<typename Names::value_type::second_type>, "Enum lists an enum member");
    FieldType type;
    type.kind = FieldKind::Enum;
    for (auto& [text, value] : names) type.enumNames.emplace_back(text, static_cast<int64_t>(value));
    return type;
}

template <typename T>
template <typename E, typename C>
FieldSet<T>& FieldSet<T>::Enum(std::string_view name, E C::*member,
                               std::initializer_list<std::pair<const char*, E>> names) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    assert(!_list.FindField(name) && "a field is listed twice");
    FieldInfo info;
    info.name = std::string(name);
    info.type = EnumType(names);
    info.write = [member](void* object, const FieldValue& value, FieldContext&) {
        static_cast<T*>(object)->*member = static_cast<E>(value.integer);
    };
    _list.fields.push_back(std::move(info));
    return *this;
}

template <typename T>
template <typename E, typename C>
FieldSet<T>& FieldSet<T>::Enum(std::string_view name, E C::*member,
                               const std::vector<std::pair<const char*, E>>& names) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    assert(!_list.FindField(name) && "a field is listed twice");
    FieldInfo info;
    info.name = std::string(name);
    info.type = EnumType(names);
    info.write = [member](void* object, const FieldValue& value, FieldContext&) {
        static_cast<T*>(object)->*member = static_cast<E>(value.integer);
    };
    _list.fields.push_back(std::move(info));
    return *this;
}

template <typename T>
template <typename E, typename C>
FieldSet<T>& FieldSet<T>::Enum(std::string_view name, std::vector<E> C::*member,
                               std::initializer_list<std::pair<const char*, E>> names) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    assert(!_list.FindField(name) && "a field is listed twice");
    FieldInfo info;
    info.name = std::string(name);
    info.type.kind = FieldKind::List;
    info.type.element = std::make_shared<const FieldType>(EnumType(names));
    info.write = [member](void* object, const FieldValue& value, FieldContext&) {
        auto& list = static_cast<T*>(object)->*member;
        list.clear();
        for (const FieldValue& item : value.items) list.push_back(static_cast<E>(item.integer));
    };
    _list.fields.push_back(std::move(info));
    return *this;
}

template <typename T>
template <typename Fn, typename... A>
FieldSet<T>& FieldSet<T>::AddMethod(std::string_view name, Fn call) {
    static_assert(std::is_base_of_v<Component, T>, "operations belong to component types");
    static_assert(sizeof...(A) <= 1, "an operation bound in content takes at most one argument");
    assert(!_list.FindMethod(name) && "an operation is listed twice");
    MethodInfo info;
    info.name = std::string(name);
    if constexpr (sizeof...(A) == 1) info.argument = field_traits::KindOf<A...>();
    info.invoke = [call](Component& component, const MethodArgument& value) {
        if (auto* self = dynamic_cast<T*>(&component)) {
            if constexpr (sizeof...(A) == 0) (self->*call)();
            else (self->*call)(field_traits::FromArgument<A...>(value));
        }
    };
    _list.methods.push_back(std::move(info));
    return *this;
}

template <typename T>
template <typename C, typename... A>
FieldSet<T>& FieldSet<T>::Method(std::string_view name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "the operation belongs to another type");
    return AddMethod<decltype(method), A...>(name, method);
}

template <typename T>
template <typename C, typename... A>
FieldSet<T>& FieldSet<T>::Method(std::string_view name, void (C::*method)(A...) const) {
    static_assert(std::is_base_of_v<C, T>, "the operation belongs to another type");
    return AddMethod<decltype(method), A...>(name, method);
}
