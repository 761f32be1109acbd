#pragma once

class StateStream;

// A component whose state its object's network view sends: it writes when the stream is writing
// and reads the same values, in the same order, when it is reading.
class StreamObserver {
public:
    virtual ~StreamObserver() = default;
    virtual void OnSerializeView(StateStream& stream) = 0;
};
