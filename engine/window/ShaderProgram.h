#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Result.h"

// A linked vertex + fragment program. Uniforms are looked up by name on each set; the view sets
// a handful per draw, so a cache would buy nothing measurable.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // `name` goes into the error, which carries the driver's compile log.
    Result<void> Build(std::string_view name, const char* vertexSource, const char* fragmentSource);

    void Use() const;
    void Set(const char* uniform, int value) const;
    void Set(const char* uniform, float value) const;
    void Set(const char* uniform, const glm::vec2& value) const;
    void Set(const char* uniform, const glm::vec3& value) const;
    void Set(const char* uniform, const glm::vec4& value) const;
    void Set(const char* uniform, const glm::mat4& value) const;

private:
    unsigned _program = 0;
};
