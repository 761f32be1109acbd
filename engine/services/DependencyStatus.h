/*
 * Lists the possible results of the platform's dependency check and turns each into text that
 * matches its enumerator's spelling.
 */
#pragma once

// The cloud platform's answer to its dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

inline const char* DependencyStatusName(DependencyStatus status) {
    // With no default case, a compiler that checks switches can point out an enumerator added
    // without a name here.
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "UnavailableOther";
}
