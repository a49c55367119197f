// A control for tests that never repaints, and a base that makes the test application before
// a fixture's control members are built.
#pragma once

#include "control/core/VeskControl.h"
#include "control/core/tests/TestApplication.h"

namespace controltest {

class QuietControl : public CqvxVeskCtrl {
protected:
    void InvalidateControl() override {}
};

struct WithApplication {
    WithApplication() { TestApplication(); }
};

} // namespace controltest
