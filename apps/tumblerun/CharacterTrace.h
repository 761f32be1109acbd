#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CharacterMovement;

// The --trace file: one CSV line per character and frame while characters exist (a course from
// the spawn on, the countdown included), for tools that measure how the runners move (scripts/playability reads it).
// The columns are fixed once written:
//   t,course,id,character,player,x,y,z,vx,vy,vz,grounded,stumbling,flying,launched,boost
// t is game seconds; id tells apart characters of one name (the bots); the velocity is the body's
// own; the flags are 0 or 1.
class CharacterTrace {
public:
    CharacterTrace() = default;
    ~CharacterTrace();
    CharacterTrace(const CharacterTrace&) = delete;
    CharacterTrace& operator=(const CharacterTrace&) = delete;

    // False with the reason in error when the file cannot be written.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);
    // Writes every character given; nothing when the file is not open.
    void Sample(double gameSeconds, const std::string& course, const std::vector<CharacterMovement*>& characters);
    // Closes the file; false when what was written may not all be there.
    bool Close();
    // Why writing failed, or empty.
    const std::string& Error() const { return _error; }

    // One character's line, without the newline.
    static std::string Line(double gameSeconds, const std::string& course, const CharacterMovement& character);

private:
    void Failed();

    std::FILE* _file = nullptr;
    std::string _path;
    std::string _error;
};
