/*
 * Shows a text read-only in a fixed-pitch face without wrapping, with an OK button to close the
 * window. Each time the window is shown, FitText sizes it to the text's widest line and to at most
 * 30 lines, bounded by the screen. The window is then centred on the main window.
 */
#include "document/frmReference.h"

#include "shell/MDIMain.h"
#include "shell/MEditor.h"

#include <QFontDatabase>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

frmReference::frmReference(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReference"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    txtRef = new QPlainTextEdit(this);
    txtRef->setObjectName(QStringLiteral("txtRef"));
    txtRef->setReadOnly(true);
    txtRef->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed face, at the size of the desktop's text.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Taking the max keeps the fixed face no smaller than the dialog's own font.
    fixed.setPointSizeF(std::max(fixed.pointSizeF(), font().pointSizeF()));
    txtRef->setFont(fixed);
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtRef);
    layout->addLayout(buttons);
    resize(620, 460);
}

void frmReference::FitText()
{
    // As wide as the longest line and about 30 lines high in the font the
    // text has, within the screen; a longer text scrolls down.
    const QFontMetrics metrics(txtRef->font());
    int widest = 0;
    int lines = 0;
    for (QTextBlock block = txtRef->document()->begin(); block.isValid(); block = block.next(), ++lines)
        widest = std::max(widest, metrics.horizontalAdvance(block.text()));
    // The document margin on both sides plus the editor's frame on both sides, added to each
    // dimension.
    const int margin = int(std::ceil(txtRef->document()->documentMargin())) * 2 + txtRef->frameWidth() * 2;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, txtRef);
    const QMargins outer = layout()->contentsMargins();
    // Item 1 of the layout is the button row, added after the text; its height plus the spacing
    // above it.
    const int buttons = layout()->itemAt(1)->sizeHint().height() + layout()->spacing();
    // A scroll bar's breadth is reserved in both directions in case either appears. Example: 40
    // lines whose widest is 560 pixels, at 16-pixel line spacing, ask for 560 plus margins in
    // width and 30 × 16 = 480 plus margins in height; the other ten lines scroll.
    QSize wanted(widest + margin + scrollBar + outer.left() + outer.right() + 1,
                 std::min(lines, 30) * metrics.lineSpacing() + margin + scrollBar + buttons + outer.top()
                     + outer.bottom());
    if (const QScreen* shown = screen()) {
        // Room for the window manager's frame around it.
        const QSize room = shown->availableGeometry().size() - QSize(2, 2) * metrics.height();
        wanted = wanted.boundedTo(room);
    }
    // Never smaller than what the layout itself needs.
    resize(wanted.expandedTo(minimumSizeHint()));
}

void frmReference::showEvent(QShowEvent* event)
{
    // Sized at each show, so the text must be set before showing; centring comes after, since it
    // depends on the final size.
    FitText();
    QDialog::showEvent(event);
    if (const MDIMain* main = MDIMain::Instance())
        CenterForm(*main, *this);
}
