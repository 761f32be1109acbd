/*
 * Looks up a type's registered fields and operations by name and turns them into text for listings
 * and messages. The lookups scan in registration order, so the first of two equal names wins, and
 * an unknown name gives null. The pointers they return lead into the vectors, so they hold only
 * until those vectors change.
 */
#include "engine/data/FieldList.h"

#include <fmt/core.h>

std::string FieldInfo::Describe() const {
    std::string text = name + ": " + type.Describe();
    if (range) text += fmt::format(", {} to {}", range->min, range->max);
    return text;
}

const FieldInfo* FieldList::FindField(std::string_view name) const {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* FieldList::FindMethod(std::string_view name) const {
    for (const MethodInfo& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

std::string FieldList::Describe(std::string_view indent) const {
    std::string text;
    for (const FieldInfo& f : fields) {
        text += fmt::format("{}{}\n", indent, f.Describe());
        // Members indent two spaces deeper per level: with the default indent, a struct field's
        // members start at four spaces and their own members at six.
        if (f.type.kind == FieldKind::Struct && f.type.structFields)
            text += f.type.structFields->Describe(std::string(indent) + "  ");
        else if (f.type.kind == FieldKind::List && f.type.element && f.type.element->structFields)
            text += f.type.element->structFields->Describe(std::string(indent) + "  ");
    }
    for (const MethodInfo& m : methods) text += fmt::format("{}operation {}\n", indent, m.Signature());
    return text;
}

std::string FieldList::FieldNames() const {
    std::string names;
    for (const FieldInfo& f : fields) names += (names.empty() ? "" : ", ") + f.name;
    return names.empty() ? "none" : names;
}

std::string FieldList::MethodNames() const {
    std::string names;
    for (const MethodInfo& m : methods) names += (names.empty() ? "" : ", ") + m.Signature();
    return names.empty() ? "none" : names;
}
