// Prentil, the print program.

#include "print/CTxtPrintApp.h"
#include "shell/SaveMessages.h"
#include "shell/WaitMessages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prentil"));
    ShowWaitsOfProgram(QApplication::applicationName());
    SayFileTroublesInSuiteWords();
    prentil::CTxtPrintApp printApp;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // A status of 0 or more ends the process at once with that code; a negative one means the
    // print program carries on in the event loop.
    const int status = printApp.InitInstance(arguments);
    if (status >= 0)
        return status;
    return QApplication::exec();
}
