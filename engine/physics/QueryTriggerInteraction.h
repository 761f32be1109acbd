#pragma once

// Whether a query sees trigger colliders: as Physics::queriesHitTriggers says, always, or never.
enum class QueryTriggerInteraction {
    UseGlobal,
    Ignore,
    Collide,
};
