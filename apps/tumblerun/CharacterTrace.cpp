/*
 * Writes the trace through one buffered C stream: the header goes out on opening, a row per
 * character on each sample, and the first write error is kept and stops later sampling.
 */
#include "CharacterTrace.h"

#include <cerrno>
#include <cstring>

#include <fmt/core.h>

#include "engine/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterMovement.h"

namespace {
// Must keep the order of the arguments in Line, which fills the same 16 columns.
constexpr const char* kHeader = "t,course,id,character,player,x,y,z,vx,vy,vz,grounded,stumbling,flying,launched,boost";
}

CharacterTrace::~CharacterTrace() {
    if (_file) std::fclose(_file);
}

bool CharacterTrace::Open(const std::string& path, std::string& error) {
    _path = path;
    _file = std::fopen(path.c_str(), "w");
    if (!_file || std::fprintf(_file, "%s\n", kHeader) < 0) {
        error = "can't write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string CharacterTrace::Line(double gameSeconds, const std::string& course, const CharacterMovement& c) {
    const Vec3 at = c.transform().position();
    const Rigidbody* body = c.body();
    // A character without a body is traced with zero velocity.
    const Vec3 v = body ? body->velocity() : Vec3::Zero();
    // Names are the game's own (no commas); a quoted field would serve if one ever had one.
    return fmt::format("{:.3f},{},{},{},{:d},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:d},{:d},{:d},{:d},{:d}",
                       gameSeconds, course, c.gameObject().GetInstanceID(), c.gameObject().name, c.IsLocalPlayer(),
                       at.x, at.y, at.z, v.x, v.y, v.z, c.grounded(), c.isStumbling(), c.isFlying(), c.launched(),
                       c.IsBoostActive);
}

void CharacterTrace::Sample(double gameSeconds, const std::string& course,
                            const std::vector<CharacterMovement*>& characters) {
    if (!_file || !_error.empty()) return;
    for (const CharacterMovement* c : characters) {
        // Failed reads errno, so it has to run straight after the failing call.
        if (std::fprintf(_file, "%s\n", Line(gameSeconds, course, *c).c_str()) < 0) return Failed();
    }
}

void CharacterTrace::Failed() { _error = "can't write the trace file " + _path + ": " + std::strerror(errno); }

bool CharacterTrace::Close() {
    // With no file open, as when no trace was asked for, this succeeds unless an error was kept.
    if (!_file) return _error.empty();
    // Closing flushes the buffer, so a full disk may only show here; an earlier error keeps its
    // own reason.
    if (std::fclose(_file) != 0 && _error.empty()) Failed();
    // Cleared even after a failed close, since the stream is gone and the destructor must not
    // close it again.
    _file = nullptr;
    return _error.empty();
}
