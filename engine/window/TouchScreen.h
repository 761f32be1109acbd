#pragma once

// Whether the machine's screen takes touches (a phone, a tablet), known before the first finger
// lands, so that what the interface first says to do fits the device.
bool HasTouchScreen();
