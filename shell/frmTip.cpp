/*
 * A Tip of the Day dialog that loads one tip per line from a text file and shows a random one each
 * time Next Tip is pressed. The constructor builds the widgets, seeds the random generator from
 * the clock and loads the tips. If the file cannot be loaded, it shows instructions for creating
 * the file instead. SizeTipArea reserves room for the tallest tip at once, so paging never resizes
 * the window. The check box writes ShowTipsAtStartup as soon as it is clicked.
 */
#include "shell/frmTip.h"

#include "platform/forms/ProgramFolder.h"
#include "shell/basFileDialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

frmTip::frmTip(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Picture1->setAlignment(Qt::AlignTop);
    Label1 = new QLabel(QStringLiteral("Did you know..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    // The tip scrolls only when it is longer than the room the tips file's
    // longest tip is given (see SizeTipArea).
    tipArea_ = new QScrollArea(this);
    tipArea_->setObjectName(QStringLiteral("tipArea"));
    tipArea_->setFrameShape(QFrame::NoFrame);
    tipArea_->setWidgetResizable(true);
    // Width is handled by word wrap, so only vertical scrolling can occur.
    tipArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tipArea_->setFocusPolicy(Qt::NoFocus);
    // Neither the viewport nor the label fills its background, so the dialog's own colour shows
    // behind the tip.
    tipArea_->viewport()->setAutoFillBackground(false);
    lblTipText = new QLabel(tipArea_);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setAutoFillBackground(false);
    tipArea_->setWidget(lblTipText);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(tipArea_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(Picture1);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLoadTipsAtStartup);
    buttons->addStretch(1);
    buttons->addWidget(cmdNextTip);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(cmdNextTip, &QPushButton::clicked, this, [this] { cmdNextTip_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // The clicked signal comes only from the user, so the setChecked below does not write
    // ShowTipsAtStartup back.
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, [this] { chkLoadTipsAtStartup_Click(); });

    // Form load.
    chkLoadTipsAtStartup->setChecked(ShowTipsAtStartup);
    // Seeding from the clock gives a different tip order each time the dialog opens.
    random_.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // On success LoadTips has already shown a tip and sized the area; only the failure path needs
    // both done here.
    if (!LoadTips(platform::ProgramFile(QStringLiteral("\\TIPOFDAY.TXT")))) {
        lblTipText->setText(TipsFileMissingText());
        SizeTipArea();
    }
}

// The width is at least 320 pixels, or 44 average characters when that is wider. The height is the
// tallest tip, including whatever the label shows now, but at least five lines. The height plus
// margins is capped at twelve lines. With a line spacing of 16, the height stays between 80 and
// 192 pixels. The scroll bar's width is added so that a bar never narrows the text.
void frmTip::SizeTipArea()
{
    // Next Tip does not resize the window, so the room is made, from the font
    // in use, for the longest tip at once; past a dozen lines the tip scrolls.
    const QFontMetrics metrics = lblTipText->fontMetrics();
    const int width = std::max(320, 44 * metrics.averageCharWidth());
    const int margins = lblTipText->contentsMargins().top() + lblTipText->contentsMargins().bottom();
    int height = 5 * metrics.lineSpacing();
    QStringList texts = tips_;
    texts.append(lblTipText->text());
    for (const QString& tip : std::as_const(texts))
        height = std::max(height, metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, tip).height());
    height = std::min(height + margins, 12 * metrics.lineSpacing());
    const int scrollBar = tipArea_->verticalScrollBar()->sizeHint().width();
    tipArea_->setMinimumSize(width + scrollBar, height);
}

QString frmTip::TipsFileMissingText()
{
    return QStringLiteral("That the Tip of Day file was not found? ") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("Create a text file named ") + QStringLiteral("TIPOFDAY.TXT")
           + QStringLiteral(" using NotePad with 1 tip per line. ")
           + QStringLiteral("Then place it in the same directory as the application. ");
}

// Returns false for an empty name, a missing file, or a failed open or read. Each byte becomes one
// Latin-1 character, and tips are appended to any already held. "a\r\nb" gives two tips, and a
// final newline adds no empty tip, though blank lines inside the file stay as empty tips. An empty
// file returns true with no tips and an empty label.
bool frmTip::LoadTips(const QString& fileName)
{
    if (fileName.isEmpty() || !FileExists(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines end in CR LF or LF; a last line without an end counts too.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        tips_.append(QString::fromLatin1(line));
        start = end + 1;
    }
    // A tip is shown before sizing, so the label's text is one of those measured.
    ShowNextTip();
    SizeTipArea();
    return true;
}

void frmTip::DisplayCurrentTip()
{
    // CurrentTip is 1-based; a value out of range leaves the label's text as it was.
    if (!tips_.isEmpty() && CurrentTip >= 1 && CurrentTip <= tips_.size())
        lblTipText->setText(tips_[CurrentTip - 1]);
}

void frmTip::ShowNextTip()
{
    const int count = static_cast<int>(tips_.size());
    // bounded(count) yields 0..count-1, so CurrentTip falls in 1..count, and the same tip can come
    // up twice in a row. With no tips it is 1.
    CurrentTip = count > 0 ? static_cast<int>(random_.bounded(count)) + 1 : 1;
    DisplayCurrentTip();
}

void frmTip::cmdNextTip_Click()
{
    ShowNextTip();
}

void frmTip::cmdOK_Click()
{
    accept();
}

void frmTip::chkLoadTipsAtStartup_Click()
{
    // The setting changes at the click itself, whether or not the dialog is then closed with OK.
    ShowTipsAtStartup = chkLoadTipsAtStartup->isChecked();
}
