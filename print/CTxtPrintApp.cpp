/*
 * Sets up the application's high-resolution printer and ties the settings document to it. The
 * document learns the printer's default orientation, sends its own orientation back through a
 * sink, and asks ComputeLayout for characters per line and lines per page measured on that
 * printer. InitInstance loads the settings, parses the command line and fills the file list. It
 * then either prints every given file at once, with messages on the error output, or shows the
 * frame and passes recovery warnings to it through the event loop. ReportRecovery installs a
 * process-wide reporter that drops repeated records; the destructor puts the earlier reporter
 * back.
 */
#include "print/CTxtPrintApp.h"

#include "print/CMainFrame.h"
#include "print/CTxtPrintView.h"
#include "print/FilesPage.h"
#include "print/PrintCommandLineInfo.h"
#include "print/PrintJob.h"
#include "print/PrintStrings.h"
#include "print/PrinterTextMeasurer.h"
#include "print/SheetLayout.h"
#include "print/TabPage.h"
#include "platform/forms/MsgBox.h"
#include "shell/SaveMessages.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QPageLayout>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace prentil {

CTxtPrintApp::CTxtPrintApp() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Orientation is coded as 1 for landscape and 0 for portrait, the same coding the sink and
    // ComputeLayout use.
    doc_.SetPrinterDefaultOrientation(printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    doc_.SetOrientationSink([this](int landscape) {
        printer_->setPageOrientation(landscape == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    });
    doc_.SetLayoutCalculator(
        [this](const CTxtPrintDoc& doc, int& cpl, int& lpp) { ComputeLayout(doc, cpl, lpp); });
}

CTxtPrintApp::~CTxtPrintApp()
{
    // Only the first ReportRecovery call saved a reporter, so this restores the one that was in
    // place before the application installed any.
    if (reportsRecovery_)
        platform::SetRecoveryReporter(std::move(reporterBefore_));
}

void CTxtPrintApp::ReportRecovery(platform::RecoveryReporter reporter)
{
    // A file is read more than once for a print (its pages counted, then
    // printed), and each read finds the same record: it is said once.
    auto said = std::make_shared<QSet<QString>>();
    // The set is shared by every copy of the lambda, so a record reported twice through any copy
    // is said only once.
    platform::RecoveryReporter before = platform::SetRecoveryReporter(
        [said, reporter = std::move(reporter)](const platform::RecoveryOutcome& outcome) {
            // The key is the outcome's record, or its message when the record is empty.
            const QString record = outcome.record.isEmpty() ? RecoveryMessage(outcome) : outcome.record;
            if (said->contains(record))
                return;
            said->insert(record);
            reporter(outcome);
        });
    // A second call keeps the reporter saved by the first, so the destructor restores the original
    // and not this class's own earlier filter.
    if (!reportsRecovery_)
        reporterBefore_ = std::move(before);
    reportsRecovery_ = true;
}

bool CTxtPrintApp::PrepareDirectPrinter()
{
    // The environment variable overrides everything: when it is set, output goes to that PDF even
    // if a printer exists.
    const QString pdf = qEnvironmentVariable(PrintToPdfVariable);
    if (!pdf.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdf);
        return true;
    }
    // A PDF target with a file name that was set before is kept as it is.
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        return true;
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return false;
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(defaultPrinter.printerName());
    return printer_->isValid();
}

void CTxtPrintApp::TakeOrientationFromPrinter()
{
    doc_.SetOrientation(printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

void CTxtPrintApp::ComputeLayout(const CTxtPrintDoc& doc, int& charsPerLine, int& linesPerPage)
{
    // One virtual page on the application's printer, as printing would lay it out.
    QPrinter& printer = *printer_;
    // The orientation is switched only to take measurements, and the saved layout is restored
    // before margins are computed, so the printer's settings are left unchanged.
    const QPageLayout saved = printer.pageLayout();
    printer.setPageOrientation(doc.Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    const DeviceCaps caps{paint.width(), paint.height(), dpi, dpi, full.width(), full.height(),
                          paint.x() - full.x(), paint.y() - full.y()};
    printer.setPageLayout(saved);
    const MarginSets margins = ComputeMargins(caps, doc.TopMargin(), doc.BottomMargin(), doc.LeftMargin(),
                                              doc.RightMargin());
    // With no columns or rows there is no cell to divide, and the outputs keep the values the
    // caller passed in.
    if (doc.Columns() < 1 || doc.Rows() < 1)
        return;
    const int width = (margins.normal.right - margins.normal.left) / doc.Columns();
    const int height = (margins.normal.bottom - margins.normal.top) / doc.Rows();
    // Points become device pixels: 10 points at 600 dpi gives 10*600/72 = 83. The product is taken
    // in 64 bits, and the result is clamped to 1..100000 so that a zero or huge height still gives
    // a font.
    const int pixelHeight = static_cast<int>(std::clamp<qint64>(qint64(doc.PointHeight()) * dpi / 72, 1, 100000));
    const PrintFonts fonts = MakePrintFonts(doc.Font(), pixelHeight, width, &printer);
    const PrinterTextMeasurer measurer(fonts, &printer);
    const PageMetrics metrics = ComputePageMetrics(measurer, width, height, doc.PrintWrapArrow() != 0,
                                                   doc.HeaderOptions(), doc.FooterOptions());
    // A negative measure, for example from a cell smaller than the header and footer, is reported
    // as 0.
    charsPerLine = std::max(0, metrics.charsPerLine);
    linesPerPage = std::max(0, metrics.linesPerPage);
}

int CTxtPrintApp::InitInstance(const QStringList& arguments)
{
    doc_.LoadSettings();
    const PrintCommandLineInfo info =
        ParsePrintCommandLine(arguments, [](const QString& path) { return QFileInfo(path).isFile(); });
    frame_ = std::make_unique<CMainFrame>(*this);
    frame_->View()->Files()->AddFilesToList(info.files);
    if (info.printAndExit) {
        // No window: messages go to the error output and a margin warning
        // takes its default answer, so an unattended run never waits.
        const auto report = [](const QString& text, int style, const QString&) {
            std::fprintf(stderr, "Prentil: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            // An unattended run answers each message as a box of that style would by default.
            return platform::MsgBoxDefaultResult(style);
        };
        if (info.files.isEmpty()) {
            report(IDS_NO_FILES_GIVEN, platform::vbOKOnly, IDS_ERROR);
            return 1;
        }
        frame_->View()->SetReporter(report);
        // A file left by a save of it cut short is said there too; it is
        // printed as it is.
        ReportRecovery([report](const platform::RecoveryOutcome& outcome) {
            report(RecoveryMessage(outcome), platform::vbOKOnly, QString());
        });
        const int sheets = frame_->OnFilePrintDirect();
        // The exit status is 0 only when at least one sheet printed; a refusal (-1) or zero sheets
        // gives 1.
        return sheets > 0 ? 0 : 1;
    }
    // The files are read while a print or preview runs: a file left by a
    // save of it cut short is said once that read is over, as a warning.
    ReportRecovery([frame = QPointer<CMainFrame>(frame_.get())](const platform::RecoveryOutcome& outcome) {
        // A late report after the frame is destroyed finds a null QPointer and is dropped.
        if (frame == nullptr)
            return;
        // Queued, so the box opens from the event loop after the running read returns, not in the
        // middle of a print or preview.
        QMetaObject::invokeMethod(frame.data(), [outcome] {
            MessageKeepingFocus(RecoveryMessage(outcome), platform::vbExclamation);
        }, Qt::QueuedConnection);
    });
    frame_->RestorePlacement();
    frame_->show();
    // -1 tells the caller to run the event loop.
    return -1;
}

}  // namespace prentil
