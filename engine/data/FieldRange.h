#pragma once

// The editor range of a number field, both ends included; the loader refuses values outside it.
struct FieldRange {
    double min;
    double max;
};
