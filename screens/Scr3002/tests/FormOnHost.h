#pragma once
// The chart screen's form made on a plain host window of 900 x 600 and shown, reading the
// install's files. With fillHost the form is laid over the whole host, as the frame sizes it.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "Scr3002Form.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace scr3002test {

struct FormOnHost {
    explicit FormOnHost(bool fillHost = false) {
        kxtest::TestApp();
        platform::SetAppPathForTesting(KX_DIST_DIR);
        host.resize(900, 600);
        EXPECT_TRUE(form->CreateForm(&host));
        form->OnInitialUpdate();
        if (fillHost)
            form->setGeometry(0, 0, 900, 600);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    ~FormOnHost() { delete form; }
    FormOnHost(const FormOnHost&) = delete;
    FormOnHost& operator=(const FormOnHost&) = delete;

    QWidget host;
    Scr3002Form* form = new Scr3002Form;
};

}  // namespace scr3002test
