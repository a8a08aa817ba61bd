// The main of GoogleTest executables that need a QApplication (widgets,
// fonts, screens). Link the object library qeb_gui_test_main into the test:
//   qeb_add_test(my_tests SOURCES ... LIBS qeb_forms qeb_gui_test_main)
// It runs under the offscreen platform at 96 dpi unless the environment says
// otherwise, so a test run by hand behaves like one run by CTest.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
