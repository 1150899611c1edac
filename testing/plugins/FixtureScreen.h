#pragma once
// What the fixture screen libraries have in common: the two C exports of a screen library, with
// the form and its parent as opaque pointers, and a call counter the loader tests can read.

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

struct FixtureForm {
    int createCalls = 0;
    int destroyCalls = 0;
};
