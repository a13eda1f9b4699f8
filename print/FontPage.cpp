/*
 * Builds the Font tab, where labels show the document's printer face, point size and style, and
 * the derived characters per line and lines per virtual page, while the check boxes and wrap radio
 * buttons write their choices straight into the document. RefreshFromDocument copies every value
 * from the document into the controls, with filling_ set so the toggled handlers it sets off do
 * not write back. The Set Font button opens Qt's font dialog at the font as this system prints it,
 * sizes it with FitFontDialog, and stores a changed choice before refreshing the page.
 */
#include "print/FontPage.h"

#include "print/PrintStrings.h"
#include "print/PrinterTextMeasurer.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QListView>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace prentil {

// Any weight above 500 counts as bold, so 500 (QFont::Medium) with italic gives "Italic" while 600
// with italic gives "Bold Italic".
QString FontPage::StyleText(int weight, bool italic)
{
    if (weight > 500 && italic)
        return IDS_STYLE_BOLD_ITALIC;
    if (weight > 500)
        return IDS_STYLE_BOLD;
    return italic ? IDS_STYLE_ITALIC : IDS_STYLE_NORMAL;
}

FontPage::FontPage(CTxtPrintDoc& doc, QWidget* parent) : TabPage(doc, parent)
{
    setObjectName(QStringLiteral("FontPage"));
    auto* layout = new QVBoxLayout(this);
    auto* fontBox = new QGroupBox(QStringLiteral("Printer Font"), this);
    auto* font = new QFormLayout(fontBox);
    lblFace = new QLabel(fontBox);
    lblFace->setObjectName(QStringLiteral("lblFace"));
    lblSize = new QLabel(fontBox);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblStyle = new QLabel(fontBox);
    lblStyle->setObjectName(QStringLiteral("lblStyle"));
    font->addRow(lblFace);
    font->addRow(lblSize);
    font->addRow(lblStyle);
    chkFixedPitch = new QCheckBox(QStringLiteral("Show fixed pitch fonts only in font selection dialog"), fontBox);
    chkFixedPitch->setObjectName(QStringLiteral("chkFixedPitch"));
    cmdSetFont = new QPushButton(QStringLiteral("Set Font..."), fontBox);
    cmdSetFont->setObjectName(QStringLiteral("cmdSetFont"));
    cmdSetFont->setAutoDefault(true);  // takes Enter outside a dialog as well
    font->addRow(chkFixedPitch);
    font->addRow(cmdSetFont);

    auto* wrapBox = new QGroupBox(QStringLiteral("Line wrap options"), this);
    auto* wrap = new QVBoxLayout(wrapBox);
    // The array index is the wrap option written to the document: 0 truncates, 1 wraps characters
    // and 2 wraps words.
    const QString texts[3] = {QStringLiteral("Truncate\ninstead of wrap"), QStringLiteral("Wrap characters"),
                              QStringLiteral("Wrap words")};
    for (int option = 0; option < 3; ++option) {
        optWrap[option] = new QRadioButton(texts[option], wrapBox);
        optWrap[option]->setObjectName(QStringLiteral("optWrap%1").arg(option));
        wrap->addWidget(optWrap[option]);
        // Only the button that turns on writes the option; the one turning off also fires
        // toggled(false), which is ignored, so one click stores the option once before the page is
        // read back from the document.
        connect(optWrap[option], &QRadioButton::toggled, this, [this, option](bool on) {
            if (on && !filling_) {
                doc_.SetLineWrapOption(option);
                RefreshFromDocument();
            }
        });
    }
    chkArrow = new QCheckBox(QStringLiteral("Print wrap arrow\nwhen wrapping lines"), wrapBox);
    chkArrow->setObjectName(QStringLiteral("chkArrow"));
    wrap->addWidget(chkArrow);

    auto* areaBox = new QGroupBox(QStringLiteral("Printable area"), this);
    auto* area = new QFormLayout(areaBox);
    lblCharsPerLine = new QLabel(areaBox);
    lblCharsPerLine->setObjectName(QStringLiteral("lblCharsPerLine"));
    lblLinesPerPage = new QLabel(areaBox);
    lblLinesPerPage->setObjectName(QStringLiteral("lblLinesPerPage"));
    area->addRow(QStringLiteral("Characters per line:"), lblCharsPerLine);
    area->addRow(QStringLiteral("Lines per virtual page:"), lblLinesPerPage);

    layout->addWidget(fontBox);
    layout->addWidget(wrapBox);
    layout->addWidget(areaBox);
    layout->addStretch(1);

    // No refresh follows, because on this page the flag is read only when the font dialog opens.
    connect(chkFixedPitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            doc_.SetOnlyFixedPitch(on ? 1 : 0);
    });
    connect(chkArrow, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            doc_.SetPrintWrapArrow(on ? 1 : 0);
            RefreshFromDocument();
        }
    });
    connect(cmdSetFont, &QPushButton::clicked, this, &FontPage::cmdSetFont_Click);
    RefreshFromDocument();
}

void FontPage::RefreshFromDocument()
{
    // While this is set, the setChecked calls below fire toggled without writing back, which would
    // otherwise store each value again and re-enter this method.
    filling_ = true;
    const PrintFont& font = doc_.Font();
    lblFace->setText(font.faceName);
    lblSize->setText(QString::number(doc_.PointHeight()));
    lblStyle->setText(StyleText(font.weight, font.italic != 0));
    chkFixedPitch->setChecked(doc_.OnlyFixedPitch() != 0);
    // Exactly one button is checked when the stored option is 0, 1 or 2.
    for (int i = 0; i < 3; ++i)
        optWrap[i]->setChecked(doc_.LineWrapOption() == i);
    chkArrow->setChecked(doc_.PrintWrapArrow() != 0);
    lblCharsPerLine->setText(QString::number(doc_.CharactersPerLine()));
    lblLinesPerPage->setText(QString::number(doc_.LinesPerVirtualPage()));
    filling_ = false;
}

void FontPage::cmdSetFont_Click()
{
    const PrintFont& current = doc_.Font();
    // The dialog lists the fonts there are, so it starts at the one the
    // printout is made with: the stored face as this system substitutes it,
    // in the style it then takes ("Courier New" may print as another family).
    QFont printed = PrintTextFont(current);
    // A stored height of zero or less still gives the QFont a valid size of 1 point.
    printed.setPointSize(std::max(1, doc_.PointHeight()));
    // QFontInfo reports the family and style that the font actually resolves to on this system.
    const QFontInfo substituted(printed);
    QFont initial(substituted.family());
    initial.setStyleName(substituted.styleName());
    initial.setPointSize(printed.pointSize());
    initial.setWeight(printed.weight());
    initial.setItalic(printed.italic());

    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    // Qt's own dialog: a desktop's chooser may ignore the pitch filter.
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (doc_.OnlyFixedPitch() != 0)
        options |= QFontDialog::MonospacedFonts;
    // The options first: the dialog filters its families when the font is set.
    dialog.setOptions(options);
    dialog.setCurrentFont(initial);
    // With the monospaced filter the dialog may not hold the initial family, so what it really
    // shows is kept for the comparison after it closes.
    const QFont opened = dialog.currentFont();
    FitFontDialog(dialog);
    // Anything but Accepted leaves the document unchanged.
    if (RunModalKeepingFocus(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Nothing changed in a dialog that showed the printer font: the stored
    // face stays as it is rather than becoming the name of its substitute.
    if (chosen == opened && opened.family() == initial.family())
        return;
    PrintFont font = current;
    // A longer family name keeps only its first 31 characters.
    font.faceName = chosen.family().left(31);
    font.weight = chosen.weight();
    font.italic = chosen.italic() ? 1 : 0;
    doc_.SetFont(font);
    // QFont::pointSize returns -1 for a font sized in pixels, and then the stored height stays as
    // it was.
    doc_.SetPointHeight(chosen.pointSize() > 0 ? chosen.pointSize() : doc_.PointHeight());
    RefreshFromDocument();
}

void FontPage::FitFontDialog(QFontDialog& dialog)
{
    // Qt's dialog opens at one fixed size whatever the desktop's font; its
    // family, style and size lists are its own direct children, in that order.
    const QList<QListView*> lists = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    // Any other number of direct list children leaves the dialog at its own size.
    if (lists.size() != 3)
        return;
    QListView* families = lists[0];
    QListView* styles = lists[1];
    // Style names whole, whichever listed family is chosen.
    const QFontMetrics metrics = styles->fontMetrics();
    const auto widest = [&metrics](const QStringList& texts) {
        int most = 0;
        for (const QString& text : texts)
            most = std::max(most, metrics.horizontalAdvance(text));
        return most;
    };
    // shownStyles holds the current family's styles and is used only to measure item padding;
    // allStyles collects the styles of every listed family, so the width fits whichever family is
    // picked.
    QStringList shownStyles, allStyles;
    for (int row = 0; row < styles->model()->rowCount(); ++row)
        shownStyles << styles->model()->index(row, 0).data().toString();
    for (int row = 0; row < families->model()->rowCount(); ++row)
        allStyles << QFontDatabase::styles(families->model()->index(row, 0).data().toString());
    // The padding a list adds around item text: a size hint of 120 with widest text 100 gives 20,
    // and the result is never below 0.
    const int itemMargins = std::max(0, styles->sizeHintForColumn(0) - widest(shownStyles));
    // Two frame widths plus one scroll bar's width.
    const auto chrome = [](const QListView* list) {
        return 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    };
    const QRect area = screen()->availableGeometry();
    styles->setMinimumWidth(widest(allStyles) + itemMargins + chrome(styles));
    // The family list never asks for more than half the screen's width.
    families->setMinimumWidth(std::min(families->sizeHintForColumn(0) + chrome(families), area.width() / 2));

    // As many rows as fit the screen, up to ten.
    for (int rows = 10; rows >= 4; --rows) {
        for (QListView* list : lists) {
            const int row = std::max(list->sizeHintForRow(0), list->fontMetrics().height());
            list->setMinimumHeight(rows * row + 2 * list->frameWidth());
        }
        if (dialog.minimumSizeHint().height() <= area.height() - 40)
            break;
    }
    // The dialog grows to its minimum hint but never past the screen's available area.
    dialog.resize(dialog.size().expandedTo(dialog.minimumSizeHint()).boundedTo(area.size()));
}

}  // namespace prentil
