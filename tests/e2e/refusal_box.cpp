// Shows the box that a refused second copy shows, in Chinese ("zh") or
// English ("en"), drawn by the program's own code: the end-to-end tests hold
// the real program's box against it. The box closes with Return.
#include <QApplication>

#include <cstring>

#include "panel/error_box.h"
#include "panel/ui_fonts.h"

using namespace vantiro;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setApplicationName(QStringLiteral("Vantiro"));
    ShowErrorBox(RefusalText(argc > 1 && std::strcmp(argv[1], "zh") == 0 ? Language::chinese
                                                                         : Language::english));
    return 0;
}
