#pragma once

#include <QApplication>
#include <QTest>

namespace testsupport {
// Gives this test process its own empty XDG config, data and cache folders, so settings and
// data files written by one test never reach another, even when tests run in parallel.
// Falls back to the offscreen platform when no display is set.
void prepareTestProcess();

// The bound of a wait on something that comes within moments: reached only when it never comes, not
// on a loaded machine nor in the sanitizer build. A test that needs to know that something took a
// while measures it; it never lets a short bound decide.
inline constexpr int hangMs = 20000;
} // namespace testsupport

// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE without a time-out of their own wait up to hangMs (Qt's
// own wait of 5 s was too short for a loaded machine under the sanitizers). They return as soon as
// the condition holds, so a passing test takes no longer.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::hangMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, testsupport::hangMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, testsupport::hangMs)

// Like QTEST_MAIN, with a QApplication and per-process XDG folders.
#define PENDLOW_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char* argv[]) {                                                                       \
        testsupport::prepareTestProcess();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        QApplication::setQuitOnLastWindowClosed(false);                                                      \
        TestClass testObject;                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&testObject, argc, argv);                                                        \
    }
