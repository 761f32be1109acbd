#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/MethodInfo.h"

class ComponentType;
struct FieldInfo;

// A field's value as read and checked from a content file, ready to be written into any number of
// new components. Which members are used depends on the field's kind.
struct FieldValue {
    // A persistent call of an Event field.
    struct Call {
        std::string target;                        // object path in the file
        const ComponentType* component = nullptr;  // null: an operation of the GameObject itself
        const MethodInfo* method = nullptr;
        MethodArgument argument;         // the file's argument, when the file gives one
        bool passEventArgument = false;  // else the event's own argument is passed on
    };

    bool isNull = false;  // a reference, template, picture or material set to none
    bool boolean = false;
    int64_t integer = 0;               // Int, Enum
    double number = 0;                 // Float, Double
    float vector[4] = {0, 0, 0, 0};    // Vec2, Vec3, Euler angles, Color
    std::string text;                  // String; the path or name of references and catalogue entries
    const FieldInfo* field = nullptr;  // a plain struct's member that this value sets
    std::vector<FieldValue> items;     // List elements, or a plain struct's members
    std::vector<Call> calls;           // Event
};
