#pragma once
// What the fixture screen libraries have in common: the two C exports of a screen library, with
// the form and its parent as opaque pointers, and a form record the loader tests can read.

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

#include <cstddef>
#include <cstring>

struct FixtureForm {
    int createCalls = 0;
    int destroyCalls = 0;
    void* parent = nullptr;   // the parent window of the last create
    char parameter[64] = {};  // the parameter of the last create, cut to fit
};

inline void RecordCreate(FixtureForm& form, void* parent, const char* parameter) {
    ++form.createCalls;
    form.parent = parent;
    std::strncpy(form.parameter, parameter ? parameter : "", sizeof form.parameter - 1);
}
