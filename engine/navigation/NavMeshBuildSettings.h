#pragma once

#include "engine/data/FieldSet.h"

// What the navigation surface is built for: the agent's size and what it can step and climb,
// and how finely the geometry is sampled.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;  // highest step
    float agentSlope = 45;    // steepest walkable slope, degrees
    float cellSize = 0.25f;   // horizontal sampling, units
    float cellHeight = 0.2f;  // vertical sampling, units

    static void Fields(FieldSet<NavMeshBuildSettings>& f) {
        f.Field("agentRadius", &NavMeshBuildSettings::agentRadius, {0, 50});
        f.Field("agentHeight", &NavMeshBuildSettings::agentHeight, {0.01, 50});
        f.Field("agentClimb", &NavMeshBuildSettings::agentClimb, {0, 50});
        f.Field("agentSlope", &NavMeshBuildSettings::agentSlope, {0, 89});
        f.Field("cellSize", &NavMeshBuildSettings::cellSize, {0.05, 5});
        f.Field("cellHeight", &NavMeshBuildSettings::cellHeight, {0.05, 5});
    }
};
