/*
 * Compiles a vertex and a fragment source, links them into one GL program and sets its uniforms.
 * Build sends both sources through Compile, which puts kGlslHeader in front of each, and turns the
 * driver's log into the returned error. Use has to come before Set, because glUniform writes to
 * whichever program is in use, while the name is looked up in _program. Everything here needs a
 * current GL context.
 */
#include "engine/window/ShaderProgram.h"

#include <fmt/core.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/window/GlIncludes.h"

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so there is room to write to when the driver reports no log. GL's length
    // counts the closing zero, which therefore stays in the string.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    return log;
}

// The platform's version line first, then the shared source.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* parts[] = {kGlslHeader, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (_program) glDeleteProgram(_program);
}

Result<void> ShaderProgram::Build(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    std::string error;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return Error{fmt::format("the {} vertex shader does not compile: {}", name, error)};
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return Error{fmt::format("the {} fragment shader does not compile: {}", name, error)};
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // The linked program keeps its own code. Deleting an attached shader only marks it, and it
    // goes away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    // After a failed link _program stays set, so the destructor still deletes it.
    if (!ok) return Error{fmt::format("the {} shaders do not link: {}", name, InfoLog(_program, true))};
    return {};
}

void ShaderProgram::Use() const { glUseProgram(_program); }
// A name the linked program does not use gives location -1, which glUniform ignores without an
// error.
void ShaderProgram::Set(const char* u, int v) const { glUniform1i(glGetUniformLocation(_program, u), v); }
void ShaderProgram::Set(const char* u, float v) const { glUniform1f(glGetUniformLocation(_program, u), v); }
void ShaderProgram::Set(const char* u, const glm::vec2& v) const {
    glUniform2fv(glGetUniformLocation(_program, u), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* u, const glm::vec3& v) const {
    glUniform3fv(glGetUniformLocation(_program, u), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* u, const glm::vec4& v) const {
    glUniform4fv(glGetUniformLocation(_program, u), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* u, const glm::mat4& v) const {
    glUniformMatrix4fv(glGetUniformLocation(_program, u), 1, GL_FALSE, glm::value_ptr(v));
}
