/*
 * Keeps one mesh and a list of its copies in GPU buffers and draws them either as one instanced
 * call or as a single copy. A vertex array object ties the vertex, index and instance buffers to
 * the shader's attribute locations; it is built on the first upload of either kind and reused
 * after that. The two draw paths share it and differ in where the per-copy attributes come from:
 * the instance buffer, or constant values set just before the call. Both need an uploaded mesh,
 * and a GL context must be current for every call that reaches GL, the destructor included.
 */
#include "engine/window/GpuMesh.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/window/GlIncludes.h"

namespace {
// Attribute locations shared with the world shaders.
constexpr GLuint kPosition = 0, kNormal = 1, kTexPosition = 2, kTexNormal = 3;
// A mat4 attribute takes four consecutive locations, one per column, so the model fills 4 to 7 and
// the colour starts at 8.
constexpr GLuint kModel = 4, kColor = 8, kTextureScale = 9, kPattern = 10;
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The enabled flags belong to the bound vertex array object, which both draw paths share. Each
// path therefore sets them itself, after binding, and relies on nothing the previous draw left
// behind.
void SetInstanceArrays(bool enabled) {
    for (GLuint a = kModel; a <= kPattern; ++a) {
        if (enabled) glEnableVertexAttribArray(a);
        else glDisableVertexAttribArray(a);
    }
}
}  // namespace

GpuMesh::~GpuMesh() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
    // Buffers that were never created are still 0 here, and glDeleteBuffers ignores zeros.
    GLuint buffers[] = {_vbo, _ibo, _instances};
    glDeleteBuffers(3, buffers);
}

void GpuMesh::EnsureArrays() {
    if (_vao) return;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glGenBuffers(1, &_instances);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kTexPosition);
    glVertexAttribPointer(kTexPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, texPosition)));
    glEnableVertexAttribArray(kTexNormal);
    glVertexAttribPointer(kTexNormal, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, texNormal)));

    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that moment,
    // so the pointers from here on read the instance buffer and those above keep reading the
    // vertices.
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    const GLsizei istride = sizeof(InstanceData);
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(kModel + column, 4, GL_FLOAT, GL_FALSE, istride,
                              Offset(offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
        // A divisor of 1 moves the attribute on once per copy instead of once per vertex.
        glVertexAttribDivisor(kModel + column, 1);
    }
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, istride, Offset(offsetof(InstanceData, color)));
    glVertexAttribDivisor(kColor, 1);
    glVertexAttribPointer(kTextureScale, 3, GL_FLOAT, GL_FALSE, istride, Offset(offsetof(InstanceData, textureScale)));
    glVertexAttribDivisor(kTextureScale, 1);
    glVertexAttribPointer(kPattern, 4, GL_FLOAT, GL_FALSE, istride, Offset(offsetof(InstanceData, pattern)));
    glVertexAttribDivisor(kPattern, 1);
    // The index buffer binding is stored in the vertex array object, so it has to be made before
    // the object is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBindVertexArray(0);
}

void GpuMesh::Upload(const MeshData& data) {
    EnsureArrays();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // Goes to _ibo without binding it, because the vertex array object bound above carries that
    // binding.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _indexCount = data.indices.size();
}


void GpuMesh::UploadInstances(const InstanceData* instances, size_t count) {
    _instanceCount = count;
    if (count == 0) return;
    EnsureArrays();
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(InstanceData));
    // Reserves twice what is needed, so a slowly growing list seldom reallocates: 10 copies
    // reserve room for 20, 15 then fit as they are, and 21 make it 42. A shorter list leaves old
    // copies at the end of the buffer, which _instanceCount keeps out of the draw.
    if (count > _instanceCapacity) {
        _instanceCapacity = count * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity * sizeof(InstanceData)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances);
}

int GpuMesh::DrawInstances() {
    if (empty() || _instanceCount == 0) return 0;
    glBindVertexArray(_vao);
    SetInstanceArrays(true);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(_instanceCount));
    glBindVertexArray(0);
    return 1;
}

int GpuMesh::Draw(const InstanceData& instance) {
    if (empty()) return 0;
    glBindVertexArray(_vao);
    SetInstanceArrays(false);
    // With its array disabled, an attribute takes one constant value for the whole draw. These
    // values are context state rather than part of the vertex array object, so another mesh may
    // have changed them and they are set again each time.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4fv(kModel + column, glm::value_ptr(instance.model[static_cast<int>(column)]));
    glVertexAttrib4fv(kColor, glm::value_ptr(instance.color));
    glVertexAttrib3fv(kTextureScale, glm::value_ptr(instance.textureScale));
    glVertexAttrib4fv(kPattern, glm::value_ptr(instance.pattern));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    return 1;
}
