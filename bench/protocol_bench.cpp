// The room service's message codec alone, no sockets:
//   BM_DecodeStates  what a client in a full room takes in each tick: one States message of 19
//                    runners' updates (a pose and a few flags each)
//   BM_DecodeJoined  a Joined of a full room's twenty people
//   BM_EncodeState   a client's own update, as it sends one each tick
//   BM_DecodeRpc     a procedure call with a few arguments
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"

namespace {

Msg::State RunnerState(int32_t actor) {
    const std::vector<NetValue> pose{Vec3{1, 2, 3}, Quaternion{0, 0.7071f, 0, 0.7071f}, Vec3{0, -1, 4}, false, true,
                                     true};
    return {actor, 77, 1.5f, {{actor * NetLimits::kViewsPerActor + 1, pose}}};
}

std::vector<uint8_t> StatesBytes() {
    std::vector<uint8_t> batch;
    for (int32_t actor = 2; actor <= 20; ++actor) Msg::States::Append(batch, Encode(RunnerState(actor)));
    return batch;
}

void Decode(benchmark::State& state, const std::vector<std::vector<uint8_t>>& messages) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& m : messages) {
            DecodeResult d = DecodeMessage(m, NetLimits::kMaxServerMessageBytes);
            if (!d.message) state.SkipWithError(d.error.c_str());
            benchmark::DoNotOptimize(d);
            bytes += m.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_DecodeStates(benchmark::State& state) { Decode(state, {StatesBytes()}); }
BENCHMARK(BM_DecodeStates);

void BM_DecodeJoined(benchmark::State& state) {
    Msg::Joined joined{"room-1", 20, true, true, 3, 1, "Course", {}};
    for (int32_t actor = 1; actor <= 20; ++actor) joined.people.push_back({actor, "Runner " + std::to_string(actor)});
    Decode(state, {Encode(joined)});
}
BENCHMARK(BM_DecodeJoined);

void BM_EncodeState(benchmark::State& state) {
    const Msg::State own = RunnerState(3);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        EncodeMessage(own, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeState);

void BM_DecodeRpc(benchmark::State& state) {
    const std::vector<NetValue> values{true, int32_t{-5}, 2.5f, Vec3{4, 5, 6}, std::string("hello")};
    Decode(state, {Encode(Msg::Rpc{3, 3001, RpcTarget::Others, "Hit", values})});
}
BENCHMARK(BM_DecodeRpc);

}  // namespace
