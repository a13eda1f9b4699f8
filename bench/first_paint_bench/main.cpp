// first_paint_bench FILE: starts the editor's main window with FILE, as
// Pelmar does, and ends the process as soon as the document's text has been
// painted. Timed from outside as a whole process (e.g. /usr/bin/time, or
// interleaved against another editor that quits on its first paint).
// Run under an X server or QT_QPA_PLATFORM=offscreen; point HOME and
// TALVEX_REGISTRY_DIR at a scratch folder.

#include "document/frmNotePad.h"
#include "shell/DocumentTable.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process once an editing control holding text has painted it.
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() != nullptr
            && watched->parent()->inherits("QsciScintillaBase")) {
            auto* editor = static_cast<QsciScintillaBase*>(watched->parent());
            const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            if (length > 0)
                QTimer::singleShot(0, [length] {
                    std::fprintf(stderr, "painted %ld bytes\n", length);
                    std::_Exit(0);
                });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_paint_bench FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
    FirstPaint watch;
    app.installEventFilter(&watch);
    const std::unique_ptr<MDIMain> window = Main({QString::fromLocal8Bit(argv[1])});
    if (!window)
        return 1;
    return QApplication::exec();
}
