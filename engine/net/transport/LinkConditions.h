#pragma once

// How the in-memory network treats every packet, each way. Reliable packets that are lost are
// sent again after resendAfter, as a real reliable channel does; unreliable ones are simply gone.
struct LinkConditions {
    double latency = 0.02;     // seconds, one way
    double jitter = 0;         // up to this many seconds more, drawn per packet
    double loss = 0;           // chance a packet (or a resend) is lost
    double duplicate = 0;      // chance a packet arrives twice
    double reorder = 0;        // chance a packet is held back behind the ones after it
    double resendAfter = 0.1;  // seconds before a lost reliable packet is sent again
};
