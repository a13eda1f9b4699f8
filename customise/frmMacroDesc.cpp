#include "customise/frmMacroDesc.h"

#include "platform/forms/EnterOnButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

frmMacroDesc::frmMacroDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMacroDesc"));
    setWindowTitle(QStringLiteral("Macro Description"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Macro Description"), this);
    auto* frameLayout = new QVBoxLayout(frame);
    txtMacroDesc = new QLineEdit(frame);
    txtMacroDesc->setObjectName(QStringLiteral("txtMacroDesc"));
    frameLayout->addWidget(txtMacroDesc);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString captions[] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    for (int i = 0; i < 2; ++i) {
        cmdMacro[static_cast<size_t>(i)] = new QPushButton(captions[i], this);
        cmdMacro[static_cast<size_t>(i)]->setObjectName(QStringLiteral("cmdMacro%1").arg(i));
        cmdMacro[static_cast<size_t>(i)]->setAutoDefault(false);
        buttons->addWidget(cmdMacro[static_cast<size_t>(i)]);
    }
    layout->addLayout(buttons);
    cmdMacro[0]->setEnabled(false);
    // Marked as the button Enter presses, as soon as it can be pressed.
    cmdMacro[0]->setDefault(true);

    connect(txtMacroDesc, &QLineEdit::textChanged, this, [this] { cmdMacro[0]->setEnabled(true); });
    txtMacroDesc->installEventFilter(this);
    connect(cmdMacro[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdMacro[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterPressesFocusedButton(*this);

    // Sized from the desktop's font: the box shows a description of some 40
    // characters, and the window is wide enough for its whole caption in a
    // window manager's title bar (a bold face, beside an icon and three
    // buttons of about a line's height).
    const QFontMetrics metrics(font());
    txtMacroDesc->setMinimumWidth(metrics.averageCharWidth() * 40);
    QFont bold = font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(windowTitle()) + 6 * metrics.height();
    resize(std::max(sizeHint().width(), caption), sizeHint().height());
}

bool frmMacroDesc::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the box presses OK, the default button. In a box not yet
    // typed in (OK still disabled) it enables OK and moves on to it, so that
    // the next Enter takes the empty description.
    if (watched == txtMacroDesc && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (cmdMacro[0]->isEnabled()) {
                cmdMacro[0]->click();
            } else {
                cmdMacro[0]->setEnabled(true);
                cmdMacro[0]->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString frmMacroDesc::Description() const
{
    // Blanks only: a tab is part of the description.
    QString text = txtMacroDesc->text();
    while (text.startsWith(u' '))
        text.remove(0, 1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}
